/*
 * Holds reminder requests in memory with a copy on file, and hands them to the notification server
 * once their moment has come. Work arrives on two paths: `schedule` brings a new plan, and `run`
 * sleeps until `attend` finds something due or a signal wakes it. Both take the mutex, load the
 * file at most once, and go through `show_overdue`, which joins waiting requests with what the
 * database owes. A request that reaches nobody returns to `pending_` and is tried again, while
 * `settle` reports how far the past is dealt with. `serve` has to come first, because both paths
 * use the callbacks in `owner_`.
 */
#include "app/reminders/durable_notifier.hpp"

#include "app/reminders/pace.hpp"
#include "base/log.hpp"
#include "core/reminders.hpp"

#include <algorithm>

namespace keldora::app {
namespace {

constexpr Duration retry_pause = std::chrono::minutes{1};

bool is_due(const ReminderRequest& request, Now now)
{
    return !reminders::is_ahead(now, request.at);
}

} // namespace

DurableNotifier::DurableNotifier(const Clock& clock, NotificationServer& server, RequestFile file)
    : clock_{clock}, server_{server}, file_{std::move(file)}
{}

void DurableNotifier::serve(Owner owner)
{
    owner_ = std::move(owner);
    server_.listen({.answered = owner_.listener.answered, .came_or_went = [this] {
                        wake_.notify();
                        owner_.listener.came_or_went();
                    }});
}

engine::Permission DurableNotifier::permission(std::stop_token stop)
{
    return server_.available(stop) ? engine::Permission::allowed : engine::Permission::unavailable;
}

Result<> DurableNotifier::schedule(std::span<const Notice> notices, std::span<const TrialId> running,
                                   std::stop_token stop)
{
    withdraw_finished(running);

    const std::scoped_lock lock{mutex_};
    const auto listed = TRY(owner_.trials());
    const Now now = clock_.now();
    // Restoring replaces `pending_` outright, so it has to happen before the new plan goes in;
    // later, the file's content would overwrite that plan.
    restore();
    // A plan lists only what is ahead, and must not sweep away what a suspend has held up.
    const bool knows_all = show_overdue(listed, now, stop);
    replace_pending(notices, listed.trials, now);
    // Comes after the new plan is in, because a listed request that is already due also holds the
    // settled moment back.
    settle(now, knows_all);
    wake_.notify();
    // The file is only a copy of the plan, which the database keeps: a full disk is no refusal by the desktop.
    save({});
    // The plan has been taken and saved by now. The error only reports the server's latest
    // refusal, even if the notice was then shown some other way.
    if (!last_refusal_.empty())
        return fail("The notification server refused a reminder: {}", last_refusal_);
    return {};
}

void DurableNotifier::forget_all()
{
    withdraw_finished({});

    const std::scoped_lock lock{mutex_};
    // Counts as restored although nothing was read, so that a later `restore` can't bring back
    // forgotten requests if the save below fails.
    restored_ = true;
    pending_.clear();
    seen_due_.clear();
    settled_.reset();
    if (const auto saved = file_.save(pending_); !saved)
        base::log_line("reminders", saved.error());
}

Result<> DurableNotifier::tell_found(const std::string& title, const std::string& body, std::span<const TrialId> trials,
                                     std::stop_token stop)
{
    return server_.show({.id = fmt::format("found-{}", trials.empty() ? 0 : trials.front()),
                         .title = title,
                         .body = body,
                         .trials = {trials.begin(), trials.end()}},
                        stop);
}

void DurableNotifier::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        if (const auto next = attend(stop))
            wake_.wait_until(clock_, *next, stop);
        else
            wake_.wait(stop);
    }
}

/// Shows what is due, and says when to look again.
std::optional<UtcMoment> DurableNotifier::attend(const std::stop_token& stop)
{
    const std::scoped_lock lock{mutex_};
    const Now now = clock_.now();

    // The first pass goes in even with nothing pending, since the file and the database may hold
    // reminders from before this start. Later passes read the listing only when something is due.
    if (!restored_ || std::ranges::any_of(pending_, [&](const auto& request) { return is_due(request, now); })) {
        const auto listed = owner_.trials();
        if (!listed)
            return now.instant + retry_pause;
        restore();
        settle(now, show_overdue(*listed, now, stop));
    }

    if (pending_.empty())
        return std::nullopt;
    // At 10:00, a request for 10:40 gives 10:15, the longest sleep; one for 10:05 gives 10:05; one
    // that is due but could not be shown gives 10:01.
    UtcMoment next = now.instant + app::longest_sleep;
    for (const auto& request : pending_)
        next = std::min(next, is_due(request, now) ? now.instant + retry_pause : to_utc(request.at, now.zone));
    return next;
}

void DurableNotifier::restore()
{
    if (std::exchange(restored_, true))
        return;
    if (auto kept = file_.load())
        pending_ = std::move(*kept);
}

/// False when the database could not say what it owes.
bool DurableNotifier::show_overdue(const engine::Listing& listed, Now now, const std::stop_token& stop)
{
    const auto& trials = listed.trials;
    // Requests still ahead move to the front and keep their order. The due ones form the tail,
    // which is copied before it is erased.
    const auto due =
        std::ranges::stable_partition(pending_, [&](const auto& request) { return !is_due(request, now); });
    std::vector<ReminderRequest> overdue{due.begin(), due.end()};
    pending_.erase(due.begin(), due.end());
    const bool knows_all = take_owed(overdue, listed, now);
    if (overdue.empty())
        return knows_all;

    // Noted before anything is shown, so that `replace_pending` recognises these requests if the
    // next plan lists them again.
    for (const auto& request : overdue)
        if (std::ranges::find(seen_due_, request) == seen_due_.end())
            seen_due_.push_back(request);
    // Without knowing what was given, showing could repeat what a crash interrupted.
    auto given = owner_.given();
    if (!given) {
        pending_.insert(pending_.end(), overdue.begin(), overdue.end());
        base::log_line("reminders", given.error());
        return false;
    }
    auto wanted = app::still_wanted(app::not_given(overdue, trials, *given, listed.settings), trials, now.today());
    // One by one, so that a crash can repeat at most the one being handed over.
    for (auto request = wanted.begin(); request != wanted.end(); ++request) {
        if (!show(app::worded(*request, trials, now.local()), stop))
            pending_.push_back(*request);
        else if (const auto noted = owner_.note_given(app::given_by(*request)); !noted)
            base::log_line("reminders", noted.error());
        // With A, B and C wanted, the file holds B and C once A has been handled, plus whatever is
        // pending. A crash here loses neither of them.
        save({std::next(request), wanted.end()});
    }
    save({});
    return knows_all;
}

/// Adds to `overdue` what the database says has come due and not reached the user. False when it can't say.
bool DurableNotifier::take_owed(std::vector<ReminderRequest>& overdue, const engine::Listing& listed, Now now)
{
    const auto owed = owner_.owed(now);
    if (!owed) {
        base::log_line("reminders", owed.error());
        return false;
    }
    // A notice can end up without charges when its records are not listed or have no end day. One
    // that the file supplied too is equal as a request and is not added twice.
    for (const Notice& notice : *owed)
        if (auto request = app::request_for(notice, listed.trials);
            !request.charges.empty() && std::ranges::find(overdue, request) == overdue.end())
            overdue.push_back(std::move(request));
    return true;
}

/// What is still waiting for a way to the user holds the database's look-back where it is.
void DurableNotifier::settle(Now now, bool knows_all)
{
    if (!knows_all)
        return;
    // With nothing overdue left this is now. If a request for 10:00 is still waiting at 10:05, it
    // is 09:59:59, so that 10:00 itself is not reported as settled. Retries give the same moment,
    // which is not reported again.
    UtcMoment until = now.instant;
    for (const auto& request : pending_)
        if (is_due(request, now))
            until = std::min(until, to_utc(request.at, now.zone) - std::chrono::seconds{1});
    if (std::exchange(settled_, until) == until)
        return;
    if (const auto noted = owner_.settled({until, now.zone}); !noted)
        base::log_line("reminders", noted.error());
}

void DurableNotifier::save(std::span<const ReminderRequest> still_to_show)
{
    auto requests = pending_;
    requests.insert(requests.end(), still_to_show.begin(), still_to_show.end());
    if (const auto saved = file_.save(requests); !saved)
        base::log_line("reminders", saved.error());
}

bool DurableNotifier::show(const Notice& notice, const std::stop_token& stop)
{
    const auto shown = server_.show(
        {.id = notice.id, .title = notice.title, .body = notice.body, .trials = notice.trials, .is_reminder = true},
        stop);
    if (shown) {
        last_refusal_.clear();
        return true;
    }
    // While Keldora quits, a window of its own would go before anybody had seen it.
    if (stop.stop_requested())
        return false;
    // A waiting request is retried every minute, so a refusal is logged only when its text differs
    // from the last one.
    if (std::exchange(last_refusal_, shown.error()) != shown.error())
        base::log_line("reminders", shown.error());
    return owner_.show_otherwise(notice);
}

void DurableNotifier::replace_pending(std::span<const Notice> notices, std::span<const Trial> trials, Now now)
{
    // Only what lies ahead gives way to the new plan. Due requests stay, as they are still waiting
    // to be shown.
    std::erase_if(pending_, [&](const auto& request) { return !is_due(request, now); });
    const auto seen_due = std::exchange(seen_due_, {});
    for (const Notice& notice : notices) {
        auto request = app::request_for(notice, trials);
        // Requests are rounded down to the minute: a notice for 10:00:30 is due here from 10:00,
        // while a plan made at 10:00:10 may still list it. Without this check it would be queued a
        // second time.
        const bool dealt_with = is_due(request, now) && std::ranges::find(seen_due, request) != seen_due.end();
        (dealt_with ? seen_due_ : pending_).push_back(std::move(request));
    }
}

void DurableNotifier::withdraw_finished(std::span<const TrialId> running)
{
    // One running trial is enough to keep a notification, and one without trials is left alone. An
    // empty `running`, as `forget_all` passes, withdraws all that name a trial.
    for (const Notification& shown : server_.showing())
        if (!shown.trials.empty() && std::ranges::find_first_of(shown.trials, running) == shown.trials.end())
            server_.withdraw(shown.id);
}

} // namespace keldora::app
