/*
 * Finds out which mail programs are here and opens them or their folders. `mail_apps` only decides
 * what is offered, by cheap signs such as a tool or a folder; whether the mail can really be read
 * is tested separately, when an inbox is connected.
 */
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

std::vector<SourceKind> mail_apps()
{
    std::vector<SourceKind> kinds;
    if (connectors::spark_cli())
        kinds.push_back(SourceKind::spark);
    // Mail kept in a way that can't be read is offered all the same, so that connecting it can say why.
    if (const auto roots = connectors::thunderbird_roots();
        thunderbird::has_mail(roots) || thunderbird::has_unreadable_storage(roots))
        kinds.push_back(SourceKind::thunderbird);
    if (files::is_folder(connectors::mail_root()))
        kinds.push_back(SourceKind::apple_mail);
    return kinds;
}

Result<> find_thunderbird_mail()
{
    const auto roots = connectors::thunderbird_roots();
    // Storage that exists but can't be read gets Thunderbird listed by `mail_apps` and still fails
    // here, with the reason taken from the same roots.
    if (!thunderbird::has_mail(roots))
        return fail(connectors::error_text(thunderbird::no_folders(roots)));
    return {};
}

Result<> open_mail_access(Opener& opener, const std::stop_token& stop)
{
    // Passing an error code keeps `absolute` from throwing; the code itself is not looked at, and
    // a failure shows only in whether the opener succeeds.
    std::error_code unknown;
    if (!opener.open(std::filesystem::absolute(connectors::mail_root(), unknown), stop))
        return fail("Apple Mail's folder didn't open.");
    return {};
}

Result<std::size_t> spark_shared(const std::stop_token& stop)
{
    const auto tool = connectors::spark_cli();
    if (!tool)
        return fail(no_spark);
    // Zero is a valid result here; `check_spark` is what turns it into a failure.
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
