#include "desktop/pages/sandbox.hpp"

#include "base/process.hpp"

namespace keldora::desktop {

bool can_sandbox()
{
    const auto trial = process::run({"bwrap", "--unshare-all", "--ro-bind", "/", "/", "--proc", "/proc", "--dev",
                                     "/dev", "xdg-dbus-proxy", "--version"},
                                    std::chrono::seconds{10}, {});
    return trial && trial->status == 0;
}

} // namespace keldora::desktop
