/*
 * Binds the commands that pages send about trials, categories and offers to the engine. Most
 * handlers pass their arguments straight on and return the engine's result. The two that open an
 * address are added as tasks and hand their stop token to open_url, while the helpers for typed
 * text go to quick and leave the engine alone.
 */
#include "app/trials/trial_commands.hpp"

#include "app/app.hpp"
#include "detect/quick.hpp"

namespace keldora::app {
namespace {

using OptionalText = std::optional<std::string>;

Result<> open_cancel(App& app, TrialId id, const std::stop_token& stop)
{
    // Either step returns its error at once, so the window moves to the question only after the
    // address was opened. For trial 7 the route is asked/7.
    const auto address = TRY(app.engine.open_cancel_page(id));
    TRY(open_url(app.opener, address, stop));
    // The window stays behind the browser, with its question ready for when the user is back.
    app.routes.navigate(fmt::format("asked/{}", id));
    return {};
}

Result<> offer_open(App& app, engine::OfferId id, const std::stop_token& stop)
{
    // The caller names the offer by id alone; the address comes from the engine.
    const auto offer = TRY(app.engine.find_offer(id));
    return open_url(app.opener, offer.url, stop);
}

} // namespace

void add_trial_commands(App& app)
{
    Commands& commands = app.commands;
    // The handlers are kept after this call returns. What they capture refers to the App and its
    // engine, not to this local name, so the App must outlive them.
    engine::Engine& engine = app.engine;

    commands.add("save_trial", {"draft"}, [&](const engine::Draft& draft) { return engine.save_trial(draft); });
    commands.add("delete_trial", {"id"}, [&](TrialId id) { return engine.delete_trial(id); });
    commands.add("set_status", {"id", "status"}, [&](TrialId id, Status to) { return engine.set_status(id, to); });
    commands.add("settle", {"answers"},
                 [&](const std::vector<engine::Answer>& answers) { return engine.settle(answers); });
    commands.add("unsettle", {"number"}, [&](std::uint64_t number) { return engine.unsettle(number); });
    commands.add("snooze", {"id"}, [&](TrialId id) { return engine.snooze(id); });
    commands.add_task("open_cancel", {"id"},
                      [&](std::stop_token stop, TrialId id) { return open_cancel(app, id, stop); });
    commands.add("alert_done", {"trial"}, [&](TrialId id) { return engine.alert_done(id); });

    commands.add("set_category", {"id", "name"},
                 [&](TrialId id, const OptionalText& name) { return engine.set_category(id, name); });
    commands.add("rename_category", {"from", "to"},
                 [&](const std::string& from, const OptionalText& to) { return engine.rename_category(from, to); });

    commands.add_task("offer_open", {"id"},
                      [&](std::stop_token stop, engine::OfferId id) { return offer_open(app, id, stop); });
    commands.add("offer_started", {"id"}, [&](engine::OfferId id) { return engine.offer_started(id); });
    commands.add("offer_hide", {"id"}, [&](engine::OfferId id) { return engine.offer_hide(id); });

    commands.add("suggest", {"text"}, [](const std::string& typed) { return quick::suggest(typed); });
    // The day is asked for at each call, so a line typed after midnight is parsed against the new
    // day.
    commands.add("quick_parse", {"text"},
                 [&](const std::string& line) { return quick::parse(line, app.clock.today()); });
}

} // namespace keldora::app
