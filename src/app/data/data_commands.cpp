#include "app/data/data_commands.hpp"

#include "app/app.hpp"
#include "app/data/calendar_file.hpp"
#include "app/data/sheet.hpp"
#include "app/settings/save_settings.hpp"
#include "app/window/launch_pictures.hpp"
#include "base/environment.hpp"
#include "base/files.hpp"
#include "connectors/apple_mail/index.hpp"
#include "engine/opening.hpp"
#include "store/salvage.hpp"

namespace keldora::app {
namespace {

constexpr auto calendar_file = "Keldora.ics";

/// Where it was saved; none when the user thought better of it.
using Saved = Result<std::optional<std::string>>;

/// Where the file is, and whether the calendar app took it: a file that no app was asked to open is the user's to
/// open, and they have to know where it is.
Result<Json> add_to_calendar(App& app, std::optional<TrialId> id, const std::stop_token& stop)
{
    auto listing = TRY(app.engine.trials());
    if (id)
        std::erase_if(listing.trials, [&](const Trial& trial) { return trial.id != *id; });
    const auto content = calendar::write(listing.trials, app.clock.now(), listing.settings.notify_at);
    if (!content)
        return fail(id ? "It charges too soon to plan a reminder." : "There are no end dates to add.");

    const auto path = std::filesystem::absolute(app.data_folder / calendar_file);
    // The demo has not made the folder.
    const auto written =
        files::make_private_folder(app.data_folder).and_then([&] { return files::write_atomically(path, *content); });
    if (!written)
        return fail("Keldora couldn't write the calendar file: {}", written.error().message());
    const auto answer = [&](bool opened) { return Json{{"opened", opened}, {"path", path.string()}}; };
    // Whoever runs without a browser has the file in the folder.
    if (base::environment("KELDORA_NO_BROWSER"))
        return answer(false);
    if (!app.opener.open(path, stop))
        return fail("No calendar app opened. Choose a default one first.");
    return answer(true);
}

Saved save_file(App& app, const std::string& kind, const std::string& extension, std::string_view content,
                const std::stop_token& stop)
{
    // The dialog may still be open when this task is stopped.
    struct Choice {
        base::Signal made;
        std::optional<std::filesystem::path> path;
    };
    const auto choice = std::make_shared<Choice>();
    const auto name = fmt::format("Keldora {}.{}", iso::format(app.clock.today()), extension);
    app.shell.ask_where_to_save({name, kind, extension}, [choice](std::optional<std::filesystem::path> path) {
        choice->path = std::move(path);
        choice->made.notify();
    });
    if (!choice->made.wait(stop))
        return std::nullopt;
    const auto& path = choice->path;
    if (!path)
        return std::nullopt;

    if (const auto written = files::write_atomically(*path, content); !written)
        return fail("The file couldn't be saved: {}", written.error().message());
    return path->string();
}

Saved export_sheet(App& app, const std::stop_token& stop)
{
    const auto content = sheet::write(TRY(app.engine.all_trials()), sheet::locale_has_decimal_comma());
    return save_file(app, "Spreadsheet", "csv", content, stop);
}

Saved export_data(App& app, const std::stop_token& stop)
{
    const auto content = json::write_pretty(TRY(app.engine.archive()));
    return save_file(app, "JSON", "json", content, stop);
}

Result<> delete_all(App& app, LaunchPictures& pictures, const std::stop_token& stop)
{
    // The pages are sent the empty state once all that follows the records has followed them.
    const auto hold = app.hold_refreshes();
    const Settings before = app.engine.settings();
    const auto deletion = TRY(app.engine.delete_all(stop));

    // The records are gone, so from here on nothing may keep the rest from following.
    if (!app.flags.demo) {
        apple_mail::remove_index_copies(app.data_folder);
        store::remove_set_aside_copies(engine::database_file(app.data_folder));
        std::error_code ignored;
        std::filesystem::remove(app.data_folder / calendar_file, ignored);
    }
    pictures.remove_all();
    pictures.frame.remove();
    app.notifier.forget_all();
    std::ignore = apply_settings(app, before, app.engine.settings());
    app.mail_watch.follow_sources();
    return deletion.traces_erased;
}

} // namespace

void add_data_commands(App& app, LaunchPictures& pictures)
{
    app.commands.add_task("add_to_calendar", {"id"}, [&](const std::stop_token& stop, std::optional<TrialId> id) {
        return add_to_calendar(app, id, stop);
    });
    app.commands.add_task("export_sheet", {}, [&](const std::stop_token& stop) { return export_sheet(app, stop); });
    app.commands.add_task("export_data", {}, [&](const std::stop_token& stop) { return export_data(app, stop); });
    app.commands.add_task("delete_all", {},
                          [&](const std::stop_token& stop) { return delete_all(app, pictures, stop); });
}

} // namespace keldora::app
