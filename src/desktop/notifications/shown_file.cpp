/*
 * Keeps a list of shown notifications as one JSON document, together with the bus they were shown
 * on. save() writes the whole document anew through to_json(), and load() reads it back through
 * the two deserialize() functions. The keys are spelled out on both sides, so one renamed in the
 * writing must be renamed in the reading too.
 */
#include "desktop/notifications/shown_file.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/log.hpp"

namespace keldora::desktop {
namespace {

struct Document {
    std::string bus;
    std::vector<ShownNotification> shown;

    [[nodiscard]] static Result<Document> deserialize(const Json& json)
    {
        Document document;
        TRY(json::read(json, "bus", document.bus));
        // A failed read here fails the whole document, so load() then gives no entries rather than
        // some of them.
        TRY(json::read(json, "shown", document.shown));
        return document;
    }
};

} // namespace

Result<ShownNotification> ShownNotification::deserialize(const Json& json)
{
    ShownNotification shown;
    TRY(json::read(json, "server", shown.server));
    TRY(json::read(json, "number", shown.number));
    TRY(json::read(json, "id", shown.notification.id));
    TRY(json::read(json, "trials", shown.notification.trials));
    TRY(json::read(json, "reminder", shown.notification.is_reminder));
    return shown;
}

// earlier_run is neither written nor read, so a loaded entry has it false, whatever it was when
// saved.
void to_json(Json& json, const ShownNotification& shown)
{
    json = {{"server", shown.server},
            {"number", shown.number},
            {"id", shown.notification.id},
            {"trials", shown.notification.trials},
            {"reminder", shown.notification.is_reminder}};
}

ShownFile::ShownFile(const std::optional<std::filesystem::path>& data_folder)
{
    if (data_folder)
        path_ = *data_folder / "shown-notifications.json";
}

std::vector<ShownNotification> ShownFile::load(std::string_view bus) const
{
    if (!path_)
        return {};
    const auto content = files::read(*path_);
    // No file yet is an ordinary case and is not logged; any other failure to read goes on to the
    // log line below.
    if (!content && content.error() == std::errc::no_such_file_or_directory)
        return {};

    auto document = content ? json::parse_as<Document>(*content) : fail(content.error().message());
    if (!document) {
        // The notifications stay on the screen; only their buttons open Keldora instead of acting.
        base::log_line("notifications", fmt::format("{} can't be read: {}", path_->string(), document.error()));
        return {};
    }
    // With "a" in the file, load("b") gives an empty list and logs nothing.
    return document->bus == bus ? std::move(document->shown) : std::vector<ShownNotification>{};
}

Result<> ShownFile::save(std::string_view bus, std::span<const ShownNotification> shown) const
{
    if (!path_)
        return {};
    // An array from the start, so that an empty span is written as [].
    Json list = Json::array();
    for (const ShownNotification& one : shown)
        list.push_back(one);
    const Json document = {{"bus", bus}, {"shown", std::move(list)}};
    if (const auto written = files::write_atomically(*path_, json::write(document)); !written)
        return fail("{} can't be written: {}", path_->string(), written.error().message());
    return {};
}

} // namespace keldora::desktop
