/*
 * Binds the inbox commands of the pages to the functions that do the work. Each handler keeps a
 * reference to the application where it needs one, so the application must outlive the registered
 * commands. Those that take a stop token hand it on wherever the work can be stopped.
 */
#include "app/inboxes/inbox_commands.hpp"

#include "app/app.hpp"
#include "app/inboxes/add_source.hpp"
#include "app/inboxes/mail_apps.hpp"
#include "app/inboxes/read_email.hpp"
#include "connectors/mail_paths.hpp"

namespace keldora::app {
namespace {

Result<> remove_source(App& app, SourceId id, const std::stop_token& stop)
{
    // The pages hear of it once the watch has let the inbox go.
    const auto hold = app.hold_refreshes();
    // When this fails, the function returns before the watch is told, so the watch goes on with
    // the sources it had.
    TRY(app.engine.remove_source(id, stop));
    app.mail_watch.follow_sources();
    return {};
}

Result<> scan_now(App& app)
{
    if (app.engine.is_demo())
        return fail("This is the demo, so there’s nothing to scan.");
    app.scanner.start_scans();
    return {};
}

} // namespace

void add_inbox_commands(App& app)
{
    Commands& commands = app.commands;

    // The names are given in the order of the handler's parameters after the stop token; `imap`
    // may be absent, as only that kind needs it.
    commands.add_task("add_source", {"kind", "imap"},
                      [&](std::stop_token stop, const std::string& kind, const std::optional<ImapLogin>& imap) {
                          return add_source(app, kind, imap, stop);
                      });
    commands.add_task("remove_source", {"id"},
                      [&](std::stop_token stop, SourceId id) { return remove_source(app, id, stop); });
    commands.add("scan_now", {}, [&] { return scan_now(app); });
    commands.add("inbox_notes_seen", {}, [&] { return app.engine.notes_seen(); });
    commands.add_task("read_email", {"id"}, [&](std::stop_token stop, TrialId id) -> Result<Json> {
        // The trial is looked up first, so an unknown id fails before any mail program is asked.
        return read_email(TRY(app.engine.trial(id)), app.opener, stop);
    });

    commands.add_task("mail_apps", {}, [](std::stop_token) { return mail_apps(); });
    commands.add("has_mail_access", {}, connectors::can_read_mail);
    commands.add_task("open_mail_access", {}, [&](std::stop_token stop) { return open_mail_access(app.opener, stop); });
    commands.add_task("spark_shared", {}, spark_shared);
    commands.add_task("open_spark", {}, [](std::stop_token) { return open_spark(); });
}

} // namespace keldora::app
