#include "app/data/spare_folder.hpp"

#include "base/environment.hpp"
#include "base/glib.hpp"

#include <fmt/format.h>

namespace keldora::app {

std::filesystem::path spare_folder(const std::filesystem::path& data_folder)
{
    // By the XDG rules a relative path is no path at all.
    const std::filesystem::path runtime = base::environment("XDG_RUNTIME_DIR").value_or("");
    if (!runtime.is_absolute() || data_folder.empty())
        return {};
    std::error_code ignored;
    // The same for every path to the folder, and one for each folder, as each has a Keldora of its own.
    const auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(data_folder, ignored), ignored);
    const glib::String hash{g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1)};
    return runtime / "app.keldora" / fmt::format("{:.16}", hash.get());
}

} // namespace keldora::app
