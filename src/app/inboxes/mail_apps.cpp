#include "app/inboxes/mail_apps.hpp"

#include "app/platform/opener.hpp"
#include "base/desktop_entry.hpp"
#include "base/files.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/spark/tool.hpp"
#include "connectors/thunderbird/profiles.hpp"

namespace keldora::app {
namespace {

constexpr auto no_spark = "Spark Desktop isn't on this computer.";

} // namespace

std::vector<std::string> mail_apps()
{
    std::vector<std::string> kinds;
    if (platform::spark_cli())
        kinds.emplace_back("spark");
    if (has_thunderbird_mail())
        kinds.emplace_back("thunderbird");
    if (files::is_folder(platform::mail_root()))
        kinds.emplace_back("apple_mail");
    return kinds;
}

bool has_thunderbird_mail()
{
    return thunderbird::has_mail(platform::thunderbird_roots());
}

Result<> open_mail_access(Opener& opener, const std::stop_token& stop)
{
    std::error_code unknown;
    if (!opener.open(std::filesystem::absolute(platform::mail_root(), unknown), stop))
        return fail("Apple Mail's folder didn't open.");
    return {};
}

Result<std::size_t> spark_shared(const std::stop_token& stop)
{
    const auto tool = platform::spark_cli();
    if (!tool)
        return fail(no_spark);
    return spark::count_shared({*tool}, stop).map_error(connectors::error_text);
}

Result<> open_spark()
{
    const auto entry = desktop_entry::find("Spark Desktop");
    if (!entry)
        return fail(no_spark);
    return desktop_entry::launch(*entry).map_error([](const std::string& why) { return "Spark didn't open: " + why; });
}

} // namespace keldora::app
