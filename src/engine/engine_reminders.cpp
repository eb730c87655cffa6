#include "engine/engine.hpp"

#include "base/iso_time.hpp"
#include "base/json.hpp"
#include "store/given.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace keldora::engine {
namespace {

const Trial* find(std::span<const Trial> trials, TrialId id)
{
    const auto found = std::ranges::find(trials, id, &Trial::id);
    return found == trials.end() ? nullptr : &*found;
}

/// The moment before which every reminder that came due has reached the user, or is no longer wanted.
constexpr std::string_view settled_key = "reminders_planned";

/// Kept on the wall clock too: a zone that changes while Keldora is stopped must not move a reminder that
/// was still to come behind it.
struct RemindersSettled {
    UtcMoment at;
    std::optional<LocalMoment> local;

    static Result<RemindersSettled> deserialize(const Json& json)
    {
        RemindersSettled settled;
        TRY(json::read(json, "at", settled.at));
        TRY(json::read(json, "local", settled.local));
        return settled;
    }
};

void to_json(Json& json, const RemindersSettled& settled)
{
    json = {{"at", settled.at}, {"local", settled.local}};
}

/// Earlier versions kept only the instant, as bare text.
std::optional<RemindersSettled> read_settled(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    if (const auto settled = json::parse_as<RemindersSettled>(*text))
        return *settled;
    if (const auto instant = iso::parse_utc(*text))
        return RemindersSettled{*instant, std::nullopt};
    return std::nullopt;
}

/// The earlier of the two readings, so that the look-back covers both.
UtcMoment look_back_to(const RemindersSettled& settled, Zone zone)
{
    return settled.local ? std::min(settled.at, to_utc(*settled.local, zone)) : settled.at;
}

/// A record's reminders were first planned once it was made: what came due before that was never owed.
void drop_before_made(std::vector<Notice>& notices, std::span<const Trial> trials, Zone zone)
{
    for (Notice& notice : notices) {
        const auto instant = to_utc(notice.at, zone);
        for (std::size_t i = notice.trials.size(); i-- > 0;) {
            const Trial* trial = find(trials, notice.trials[i]);
            if (trial && trial->created_at < instant)
                continue;
            notice.trials.erase(notice.trials.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < notice.reasons.size())
                notice.reasons.erase(notice.reasons.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    std::erase_if(notices, [](const Notice& notice) { return notice.trials.empty(); });
}

/// A snooze is known by its moment, which only the record holds.
std::vector<Given> as_given(std::span<const Given> given, const Listing& listed)
{
    std::vector<Given> kept;
    for (const Given& one : given)
        if (const Trial* trial = find(listed.trials, one.trial))
            kept.push_back(reminders::given_now(*trial, one.kind, one.ends_on, one.at, listed.settings));
    return kept;
}

std::vector<Given> given_in(std::span<const Notice> notices, const Listing& listed)
{
    std::vector<Given> given;
    for (const Notice& notice : notices)
        for (std::size_t i = 0; i < notice.trials.size() && i < notice.reasons.size(); ++i)
            if (const Trial* trial = find(listed.trials, notice.trials[i]); trial && trial->ends_on)
                given.push_back({notice.trials[i], notice.reasons[i], *trial->ends_on, notice.at});
    return as_given(given, listed);
}

bool is_worth_telling(const Trial& record, Day today)
{
    const bool is_over = record.kind == TrialKind::trial && record.ends_on && *record.ends_on < today;
    return record.status == Status::active && !is_over;
}

} // namespace

Result<ReminderPlan> Engine::plan_reminders(Now now, Duration look_back)
{
    // Planning thousands of records takes a while, and works on a copy, so no change waits for it.
    auto [listed, given] = TRY(locked([&]() -> store::StoreResult<std::pair<Listing, std::vector<Given>>> {
        auto records = TRY(engine::listing(store_));
        return std::pair{std::move(records), TRY(given_so_far())};
    }));
    return reminders::make_plan(listed.trials, listed.settings, now, setup_.demo ? Duration{} : look_back, given);
}

Result<> Engine::reminders_shown(std::span<const Notice> notices)
{
    if (setup_.demo)
        return {};
    const std::scoped_lock lock{mutex_};
    const auto listed = TRY(engine::listing(store_));
    auto marks = reminders::warning_marks(notices, listed.trials, listed.settings, clock().local_now());
    // These notices are only a part of the plan, so a warning that is not among them still stands.
    std::erase_if(marks, [](const WarnMark& mark) { return !mark.warning; });
    const auto given = given_in(notices, listed);
    return note_given(given, [&]() -> store::StoreResult<> {
        return store_.transaction([&]() -> store::StoreResult<> {
            TRY(store::add_given(store_, given));
            return store::mark_warned(store_, marks);
        });
    });
}

Result<> Engine::reminders_given(std::span<const Given> given)
{
    if (setup_.demo || given.empty())
        return {};
    const std::scoped_lock lock{mutex_};
    const auto listed = TRY(engine::listing(store_));
    const auto noted = as_given(given, listed);
    return note_given(noted, [&] { return store::add_given(store_, noted); });
}

Result<std::vector<Given>> Engine::given_reminders()
{
    return locked([&] { return given_so_far(); });
}

store::StoreResult<std::vector<Given>> Engine::given_so_far()
{
    auto given = TRY(store::list_given(store_));
    given.insert(given.end(), unsaved_given_.begin(), unsaved_given_.end());
    return given;
}

Result<> Engine::note_given(std::span<const Given> given, const std::function<store::StoreResult<>()>& save)
{
    const auto saved = save();
    if (saved) {
        note_given_aside();
    } else {
        unsaved_given_.insert(unsaved_given_.end(), given.begin(), given.end());
        given_aside_.keep(unsaved_given_);
    }
    return saved.map_error([](const store::StoreError& error) { return std::string{error}; });
}

void Engine::note_given_aside()
{
    if (unsaved_given_.empty() || store_.is_read_only())
        return;
    const auto listed = store::list_trials(store_);
    if (!listed)
        return;
    // The note of a record that has been deleted since has nothing left to keep from coming twice.
    std::vector<Given> kept;
    for (const Given& one : unsaved_given_)
        if (std::ranges::find(*listed, one.trial, &Trial::id) != listed->end())
            kept.push_back(one);
    if (store::add_given(store_, kept)) {
        unsaved_given_.clear();
        given_aside_.keep({});
    }
}

Result<std::vector<Notice>> Engine::owed_reminders(Now now)
{
    if (setup_.demo)
        return std::vector<Notice>{};
    auto [settled, listed, given] = TRY(
        locked([&]() -> store::StoreResult<std::tuple<std::optional<RemindersSettled>, Listing, std::vector<Given>>> {
            auto text = TRY(store::get_value(store_, settled_key));
            auto records = TRY(engine::listing(store_));
            return std::tuple{read_settled(text), std::move(records), TRY(given_so_far())};
        }));
    // Without a moment of its own, each record looks back to when it was made.
    const auto since = settled ? look_back_to(*settled, now.zone) : UtcMoment{};
    auto owed = reminders::plan(listed.trials, listed.settings, {since, now.zone}, given);
    std::erase_if(owed, [&](const Notice& notice) { return reminders::is_ahead(now, notice.at); });
    drop_before_made(owed, listed.trials, now.zone);
    return owed;
}

Result<> Engine::reminders_settled(Now until)
{
    if (setup_.demo)
        return {};
    const RemindersSettled settled{until.instant, until.local()};
    return with_store([&] { return store::put_value(store_, settled_key, json::write(Json(settled))); });
}

Result<bool> Engine::reminders_scheduled(std::span<const WarnMark> marks)
{
    if (!setup_.demo)
        TRY(locked([&] { return store::mark_warned(store_, marks); }));
    return exchange(reminders_failed_, false);
}

bool Engine::reminders_refused()
{
    return exchange(reminders_failed_, true);
}

bool Engine::reminders_failed()
{
    return locked([&] { return reminders_failed_; });
}

Permission Engine::notification_state()
{
    return locked([&] { return permission_; });
}

bool Engine::set_notification_state(Permission permission)
{
    return exchange(permission_, permission);
}

std::vector<Trial> Engine::take_found()
{
    const std::scoped_lock lock{mutex_};
    if (found_.empty() || !scans_.empty())
        return {};
    auto listed = engine::listing(store_);
    if (!listed || !listed->settings.onboarded)
        return {};
    if (!listed->settings.tell_found) {
        found_.clear();
        return {};
    }
    const auto now = clock().local_now();
    if (reminders::is_quiet(listed->settings, time_of(now)))
        return {};

    const auto ids = std::exchange(found_, {});
    auto records = std::move(listed->trials);
    std::erase_if(records, [&](const Trial& record) {
        return !ids.contains(record.id) || !is_worth_telling(record, day_of(now));
    });
    std::ranges::stable_sort(records, {}, &Trial::ends_on);
    return records;
}

} // namespace keldora::engine
