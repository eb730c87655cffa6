#include "store/trials.hpp"

#include "store/events.hpp"

#include <algorithm>
#include <tuple>

namespace keldora::store {
namespace {

// `columns` and `fields` name the same things in the same order.

constexpr std::string_view columns =
    "id, service, account_hint, source, source_message_id, subject, started_on, ends_on, ends_time, price_minor, "
    "currency, billing_period, status, cancel_url, notes, confidence, warn_days, snoozed_until, closed_on, "
    "created_at, updated_at, snoozed_time, warned_for, warned_at, kind, category";

auto fields(Trial& t)
{
    return std::tie(t.id, t.service, t.account_hint, t.source, t.source_message_id, t.subject, t.started_on, t.ends_on,
                    t.ends_time, t.price_minor, t.currency, t.billing_period, t.status, t.cancel_url, t.notes,
                    t.confidence, t.warn_days, t.snoozed_until, t.closed_on, t.created_at, t.updated_at, t.snoozed_time,
                    t.warned_for, t.warned_at, t.kind, t.category);
}

constexpr std::string_view upsert =
    "INSERT INTO trials ({}) VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26) "
    "ON CONFLICT(id) DO UPDATE SET service=?2, account_hint=?3, source=?4, source_message_id=?5, subject=?6, "
    "started_on=?7, ends_on=?8, ends_time=?9, price_minor=?10, currency=?11, billing_period=?12, status=?13, "
    "cancel_url=?14, notes=?15, confidence=?16, warn_days=?17, snoozed_until=?18, closed_on=?19, updated_at=?21, "
    "snoozed_time=?22, warned_for=?23, warned_at=?24, kind=?25, category=?26";

StoreResult<> read_trial(const sql::Statement& row, Trial& trial)
{
    return std::apply([&](auto&... field) { return row.read(field...); }, fields(trial));
}

StoreResult<> write_mark(Store& store, const WarnMark& mark)
{
    // A mark that is there already is not written again: whatever keeps something made of the records would
    // otherwise make it again for every record that a plan names.
    constexpr auto update = "UPDATE trials SET warned_for = ?2, warned_at = ?3 WHERE id = ?1 AND "
                            "(?2 IS NULL OR ends_on = ?2) AND (warned_for IS NOT ?2 OR warned_at IS NOT ?3)";
    if (mark.warning)
        return store.run(update, mark.trial, mark.warning->warned_for, mark.warning->warned_at);
    return store.run(update, mark.trial, std::nullopt, std::nullopt);
}

} // namespace

StoreResult<std::vector<Trial>> list_trials(Store& store)
{
    if (const auto* kept = TRY(kept_trials(store)))
        return kept->trials;
    return store.rows(read_trial, fmt::format("SELECT {} FROM trials ORDER BY id", columns));
}

StoreResult<const ListedTrials*> kept_trials(Store& store)
{
    const auto mark = TRY(store.change_mark());
    if (!mark)
        return nullptr;

    const auto written = store.take_written("trials");
    auto& cache = store.cache();
    if (!cache.can_follow(*mark, written.size())) {
        auto trials = TRY(store.rows(read_trial, fmt::format("SELECT {} FROM trials ORDER BY id", columns)));
        return &cache.list_whole(*mark, std::move(trials));
    }
    cache.make_room(written.size());
    for (const TrialId id : written) {
        auto row = store.rows(read_trial, fmt::format("SELECT {} FROM trials WHERE id = ?1", columns), id);
        if (!row) {
            // The rows not read yet have been taken from the store's notes.
            cache.forget_records();
            return fail(std::move(row.error()));
        }
        cache.follow_row(id, row->empty() ? std::nullopt : std::optional{std::move(row->front())});
    }
    return &cache.followed_to(*mark);
}

StoreResult<std::vector<std::string>> list_categories(Store& store)
{
    return store.column<std::string>(
        "SELECT category FROM trials WHERE category IS NOT NULL GROUP BY category ORDER BY min(id)");
}

StoreResult<std::vector<Trial>> list_ended(Store& store, Day today)
{
    // Days are stored as ISO text, which sorts as the days do.
    return store.rows(read_trial,
                      fmt::format("SELECT {} FROM trials WHERE status = ?1 AND ends_on < ?2 ORDER BY id", columns),
                      Status::active, today);
}

StoreResult<Trial> get_trial(Store& store, TrialId id)
{
    auto found = TRY(store.rows(read_trial, fmt::format("SELECT {} FROM trials WHERE id = ?1", columns), id));
    if (found.empty())
        return fail(StoreError{StoreError::Kind::gone});
    return std::move(found.front());
}

StoreResult<TrialId> save_trial(Store& store, const Trial& trial)
{
    Trial row = trial;
    if (row.id == 0)
        row.id = TRY(next_id(store, "trial"));
    const auto statement = fmt::format(upsert, columns);
    TRY(std::apply([&](const auto&... field) { return store.run(statement, field...); }, fields(row)));
    return row.id;
}

StoreResult<TrialId> save_with_event(Store& store, Trial trial, EventKind event, UtcMoment now)
{
    trial.updated_at = now;
    return store.transaction([&]() -> StoreResult<TrialId> {
        const TrialId id = TRY(save_trial(store, trial));
        TRY(insert_event(store, id, event, now, nullptr));
        return id;
    });
}

StoreResult<Trial> set_status(Store& store, TrialId id, Status status, Day today, UtcMoment now)
{
    auto trial = TRY(get_trial(store, id));
    const Status before = trial.status;
    if (!core::may_change(before, status))
        return fail(StoreError{StoreError::Kind::conflict});

    if (status != before) {
        trial.status = status;
        trial.closed_on = core::is_closed(status) ? std::optional{today} : std::nullopt;
        trial.snoozed_until.reset();
        trial.snoozed_time.reset();
    }
    trial.updated_at = now;

    TRY(store.transaction([&]() -> StoreResult<> {
        TRY(save_trial(store, trial));
        return insert_event(store, id, EventKind::status, now, {{"from", before}, {"to", status}});
    }));
    return trial;
}

StoreResult<> mark_warned(Store& store, std::span<const WarnMark> marks)
{
    return store.transaction([&]() -> StoreResult<> {
        for (const WarnMark& mark : marks)
            TRY(write_mark(store, mark));
        return {};
    });
}

StoreResult<> forget_trial(Store& store, TrialId id, UtcMoment now)
{
    const auto trial = TRY(get_trial(store, id));
    auto stub = core::new_trial(trial.service, trial.source, trial.created_at);
    stub.id = id;
    stub.kind = trial.kind;
    stub.status = Status::dismissed;
    stub.ends_on = trial.ends_on;
    stub.account_hint = trial.account_hint;
    stub.source_message_id = trial.source_message_id;
    stub.updated_at = now;

    return store.transaction([&]() -> StoreResult<> {
        TRY(store.run("DELETE FROM events WHERE trial_id = ?1", id));
        TRY(save_trial(store, stub));
        return {};
    });
}

StoreResult<> delete_trial(Store& store, TrialId id)
{
    return store.run("DELETE FROM trials WHERE id = ?1", id);
}

} // namespace keldora::store
