#include "desktop/pages/sandbox.hpp"

#include "base/environment.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

#include <glib.h>

#include <cerrno>
#include <system_error>

namespace keldora::desktop {
namespace {

/// WebKit makes its proxies' sockets in there, and names it in the sandbox; a path that can't be a folder ends
/// the web process before it starts.
Result<> runtime_folder_can_hold_sockets()
{
    const char* const folder = g_get_user_runtime_dir();
    if (g_mkdir_with_parents(folder, 0700) != 0)
        return fail("the runtime folder {} can't be made: {}", folder, g_strerror(errno));
    return {};
}

/// WebKit binds the folder of each bus that it proxies, and a bind whose source is missing ends the proxy.
Result<> bus_folder_exists(const char* variable, std::string_view bus)
{
    const auto address = base::environment(variable);
    if (!address)
        return {};
    const auto folder = bound_bus_folder(*address);
    std::error_code unknown;
    if (!folder || exists(*folder, unknown))
        return {};
    return fail("the folder of the {}, {}, is missing", bus, folder->string());
}

Result<> bubblewrap_works()
{
    const auto trial = process::run({"bwrap", "--unshare-all", "--ro-bind", "/", "/", "--proc", "/proc", "--dev",
                                     "/dev", "xdg-dbus-proxy", "--version"},
                                    std::chrono::seconds{10}, {});
    if (!trial)
        return fail("bubblewrap can't be run: {}", trial.error().message);
    if (trial->status != 0)
        return fail("bubblewrap can't make one here: {}", text::trim(text::valid_utf8(trial->errors)));
    return {};
}

} // namespace

Result<> can_sandbox()
{
    // The runtime folder first, since a bus's socket may lie in it.
    TRY(runtime_folder_can_hold_sockets());
    TRY(bus_folder_exists("DBUS_SESSION_BUS_ADDRESS", "session bus"));
    TRY(bus_folder_exists("AT_SPI_BUS_ADDRESS", "accessibility bus"));
    return bubblewrap_works();
}

std::optional<std::filesystem::path> bound_bus_folder(std::string_view address)
{
    constexpr std::string_view transport = "unix:", key = "path=";
    const auto start = address.find(key);
    if (!address.starts_with(transport) || start == std::string_view::npos)
        return std::nullopt;
    const auto socket = address.substr(start + key.size());
    const auto folder = std::filesystem::path{socket.substr(0, socket.find(','))}.parent_path();
    return folder.empty() ? "." : folder;
}

} // namespace keldora::desktop
