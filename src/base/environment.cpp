/*
 * Works out the user's folders from environment variables, which are read afresh on each call. An
 * absolute path in an XDG variable wins, else the folder goes below the home folder; a missing
 * home is passed on as an empty path, not as an error.
 */
#include "base/environment.hpp"

#include <cstdlib>

namespace keldora::base {
namespace {

std::filesystem::path below(const std::filesystem::path& folder, const char* name)
{
    // An empty folder stays empty: appending to it would give a relative path such as ".cache".
    return folder.empty() ? folder : folder / name;
}

std::filesystem::path xdg_folder(const char* variable, const char* below_home)
{
    // By the XDG rules a relative path is no path at all.
    const std::filesystem::path folder = environment(variable).value_or("");
    return folder.is_absolute() ? folder : below(home_folder(), below_home);
}

} // namespace

std::optional<std::string> environment(const char* name)
{
    // Copied into a string at once, as a later change to the environment may invalidate the
    // pointer.
    if (const char* const value = std::getenv(name))
        return value;
    return std::nullopt;
}

std::filesystem::path home_folder()
{
    return environment("HOME").value_or("");
}

std::filesystem::path data_home()
{
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path config_home()
{
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path cache_home()
{
    return xdg_folder("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path data_folder()
{
    if (const auto chosen = environment("KELDORA_DATA_DIR"))
        return *chosen;
    return below(data_home(), "app.keldora");
}

} // namespace keldora::base
