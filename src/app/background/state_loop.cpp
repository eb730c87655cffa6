#include "app/background/state_loop.hpp"

#include "app/app.hpp"
#include "app/reminders/news.hpp"
#include "app/reminders/pace.hpp"
#include "base/log.hpp"
#include "core/snapshot.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::milliseconds time_to_settle{400};

/// Unlike a missing server, this is the user's own word, or waits for it.
bool is_withheld(engine::Permission permission)
{
    return permission == engine::Permission::denied || permission == engine::Permission::unasked;
}

} // namespace

StateLoop::StateLoop(App& app, Island& island) : app_{app}, island_{island}
{
    app.on.started.add([this] { app_.tasks.start("state loop", [this](const auto& stop) { run(stop); }); });
    app.on.focused.add([this] { wake_on_focus(); });
    app.on.round.add([this](const std::stop_token& stop) {
        wake_on_focus();
        tell_news(stop);
    });
}

void StateLoop::run(const std::stop_token& stop)
{
    while (app_.changed.wait(stop) && app_.clock.sleep_for(time_to_settle, stop))
        pass(stop);
}

void StateLoop::pass(const std::stop_token& stop)
{
    auto outlook = timer_.deliver_due();
    if (!outlook)
        return;

    bool pages_are_behind = false;
    const engine::Permission permission = read_permission(outlook->plan, pages_are_behind, stop);
    tell_news(stop);
    // While the server is merely away, the notifier holds the reminders for its return.
    if (!is_withheld(permission))
        pages_are_behind |= hand_over(std::move(*outlook), stop);
    // Another pass would do all of this again for nothing.
    if (pages_are_behind)
        app_.send_state();
    // Last, so that no reminder waits for a slow helper.
    update_widget(stop);
    // The pass and the change before it made states, their text and the widget's listing of every record, and
    // dropped them again.
    app_.spent.notify();
}

engine::Permission StateLoop::read_permission(const ReminderPlan& plan, bool& has_changed, const std::stop_token& stop)
{
    const engine::Permission permission = app_.notifier.permission(stop);
    const bool worth_asking =
        permission == engine::Permission::unasked && !plan.notices.empty() && app_.engine.settings().onboarded;
    if (worth_asking && !std::exchange(has_asked_, true))
        app_.tasks.start("permission", [this](const std::stop_token& asking) {
            app_.notifier.ask(asking);
            app_.changed.notify();
        });

    has_changed = app_.engine.set_notification_state(permission);
    knows_permission_ = true;
    return permission;
}

/// News is told only once, so none is taken before it is known whether it can be told.
void StateLoop::tell_news(const std::stop_token& stop)
{
    if (!knows_permission_)
        return;
    const std::scoped_lock lock{telling_};
    app::tell_found(app_, island_, stop);
    app::tell_new_offers(app_, island_, stop);
}

bool StateLoop::hand_over(ReminderTimer::Outlook outlook, const std::stop_token& stop)
{
    auto& [notices, running, marks] = outlook.plan;
    if (outlook.on_island)
        for (Notice& notice : notices)
            notice.at += app::islands_head_start;

    if (const auto scheduled = app_.notifier.schedule(notices, running, stop); !scheduled) {
        base::log_line("reminders", scheduled.error());
        return app_.engine.reminders_refused();
    }
    // Marks that could not be stored are in the next plan again.
    return app_.engine.reminders_scheduled(marks).value_or(false);
}

void StateLoop::update_widget(const std::stop_token& stop)
{
    const auto listing = app_.engine.trials();
    if (!listing)
        return;
    if (const auto published = app_.widget.publish(snapshot::build(listing->trials, app_.clock.now()), stop))
        app_.timing("widget updated");
    else if (!stop.stop_requested())
        base::log_line("widget", published.error());
}

/// While the user was away, they may have put right what kept the reminders from them.
void StateLoop::wake_on_focus()
{
    if (is_withheld(app_.engine.notification_state()) || app_.engine.reminders_failed())
        app_.changed.notify();
}

} // namespace keldora::app
