#include "connectors/mail_paths.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"
#include "connectors/spark/tool.hpp"

namespace keldora::connectors {

namespace fs = std::filesystem;

fs::path mail_root()
{
    if (const auto chosen = base::environment("KELDORA_MAIL_ROOT"))
        return *chosen;
    const auto home = base::home_folder();
    return home.empty() ? home : home / "Library/Mail";
}

bool can_read_mail()
{
    return files::list(mail_root()).has_value();
}

std::vector<fs::path> thunderbird_roots()
{
    if (const auto chosen = base::environment("KELDORA_THUNDERBIRD_ROOT"))
        return {*chosen};
    const auto home = base::home_folder();
    if (home.empty())
        return {};
    return {
        home / ".thunderbird",
        base::config_home() / "thunderbird",
        home / "snap/thunderbird/common/.thunderbird",
        home / ".var/app/org.mozilla.Thunderbird/.thunderbird",
        home / ".var/app/net.thunderbird.Thunderbird/.thunderbird",
    };
}

std::optional<fs::path> spark_cli()
{
    if (const auto chosen = base::environment("KELDORA_SPARK"))
        return *chosen;
    if (const auto app = spark::find_app())
        if (auto tool = *app / "Contents/MacOS/SparklyRemote"; files::is_file(tool))
            return tool;
    return std::nullopt;
}

} // namespace keldora::connectors
