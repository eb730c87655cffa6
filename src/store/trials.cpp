/*
 * Reads and writes the rows of the trials table, with its column names, values and updates made
 * from one list that pairs each column with a field of the record. Rows are read through
 * read_trial and whole records saved through upsert, so both depend on the order of that list;
 * only warning marks have a narrower update of their own. save_with_event, set_status and
 * forget_trial change a record and its history within one transaction.
 */
#include "store/trials.hpp"

#include "store/events.hpp"

#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace keldora::store {
namespace {

/// A column of the trials table, and the field of the record that it holds.
template <class T>
struct Column {
    std::string_view name;
    T Trial::* field;
    bool made_once = false; ///< Written when the row is made, and never changed by saving the record again.
};

// The one list of what a record stores: the statements and the reading of a row are made from it, so that a column
// can't be named in one of them and forgotten in another.
constexpr std::tuple trial_columns{
    Column{"id", &Trial::id, true},
    Column{"service", &Trial::service},
    Column{"account_hint", &Trial::account_hint},
    Column{"source", &Trial::source},
    Column{"source_message_id", &Trial::source_message_id},
    Column{"subject", &Trial::subject},
    Column{"started_on", &Trial::started_on},
    Column{"ends_on", &Trial::ends_on},
    Column{"ends_time", &Trial::ends_time},
    Column{"price_minor", &Trial::price_minor},
    Column{"currency", &Trial::currency},
    Column{"billing_period", &Trial::billing_period},
    Column{"status", &Trial::status},
    Column{"cancel_url", &Trial::cancel_url},
    Column{"notes", &Trial::notes},
    Column{"confidence", &Trial::confidence},
    Column{"warn_days", &Trial::warn_days},
    Column{"snoozed_until", &Trial::snoozed_until},
    Column{"closed_on", &Trial::closed_on},
    Column{"created_at", &Trial::created_at, true},
    Column{"updated_at", &Trial::updated_at},
    Column{"snoozed_time", &Trial::snoozed_time},
    Column{"warned_for", &Trial::warned_for},
    Column{"warned_at", &Trial::warned_at},
    Column{"kind", &Trial::kind},
    Column{"category", &Trial::category},
};

// The tuple holds references into `trial`, for reading a row as well as for binding one, so it
// can't outlive the record.
auto fields(Trial& trial)
{
    return std::apply([&](const auto&... column) { return std::tie(trial.*(column.field)...); }, trial_columns);
}

/// The columns' names, in the order of `fields`.
const std::string& columns()
{
    static const std::string names = std::apply(
        [](const auto&... column) { return fmt::format("{}", fmt::join({column.name...}, ", ")); }, trial_columns);
    return names;
}

/// Makes a record's row, or writes its fields over those of the row with its id.
const std::string& upsert()
{
    // Each value's number is one more than the count of values before it. So service becomes ?2
    // and adds `service=?2` to the updates, while id and created_at take ?1 and ?20 but add
    // nothing, which is what keeps a stored created_at. The update reuses the numbers of the
    // insert, so each field is bound once.
    static const std::string statement = [] {
        std::vector<std::string> values;
        std::vector<std::string> updates;
        std::apply(
            [&](const auto&... column) {
                (..., [&] {
                    const auto parameter = fmt::format("?{}", values.size() + 1);
                    if (!column.made_once)
                        updates.push_back(fmt::format("{}={}", column.name, parameter));
                    // Pushed for made_once columns too, or the later numbers would slip against
                    // the order of `fields`.
                    values.push_back(parameter);
                }());
            },
            trial_columns);
        return fmt::format("INSERT INTO trials ({}) VALUES ({}) ON CONFLICT(id) DO UPDATE SET {}", columns(),
                           fmt::join(values, ","), fmt::join(updates, ", "));
    }();
    return statement;
}

// Fills the fields by position, so the row has to be selected with `columns()`.
StoreResult<> read_trial(const sql::Statement& row, Trial& trial)
{
    return std::apply([&](auto&... field) { return row.read(field...); }, fields(trial));
}

// A warning is recorded only while the record still ends on the day it was for: with a mark for 10
// May and an end day moved to 12 May, no row matches and nothing is written. A mark without a
// warning binds two nulls and clears both columns. `IS NOT` compares nulls as values, where `<>`
// would give null and leave a first mark unwritten.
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

StoreResult<std::vector<Trial>> read_all(Store& store)
{
    return store.rows(read_trial, fmt::format("SELECT {} FROM trials ORDER BY id", columns()));
}

} // namespace

StoreResult<std::vector<Trial>> list_trials(Store& store)
{
    if (const auto* kept = TRY(kept_trials(store))) {
        std::vector<Trial> trials;
        trials.reserve(kept->trials.size());
        for (const SharedTrial& trial : kept->trials)
            trials.push_back(*trial);
        return trials;
    }
    return read_all(store);
}

// The cache gets two ways to read: the whole table, or one row by id. A row that is no longer
// there comes back as nullopt, which tells it from a failed read.
StoreResult<const ListedTrials*> kept_trials(Store& store)
{
    return store.cache().list(
        store, {.whole = [&] { return read_all(store); },
                .row = [&](TrialId id) -> StoreResult<std::optional<Trial>> {
                    auto row =
                        TRY(store.rows(read_trial, fmt::format("SELECT {} FROM trials WHERE id = ?1", columns()), id));
                    return row.empty() ? std::nullopt : std::optional{std::move(row.front())};
                }});
}

StoreResult<std::vector<std::string>> list_categories(Store& store)
{
    return store.column<std::string>(
        "SELECT category FROM trials WHERE category IS NOT NULL GROUP BY category ORDER BY min(id)");
}

// A record without an end day is not listed, since comparing NULL with a day isn't true.
StoreResult<std::vector<Trial>> list_ended(Store& store, Day today)
{
    // Days are stored as ISO text, which sorts as the days do.
    return store.rows(read_trial,
                      fmt::format("SELECT {} FROM trials WHERE status = ?1 AND ends_on < ?2 ORDER BY id", columns()),
                      Status::active, today);
}

// ON CONFLICT(id) in the upsert needs ids to be unique, so at most one row is found.
StoreResult<Trial> get_trial(Store& store, TrialId id)
{
    auto found = TRY(store.rows(read_trial, fmt::format("SELECT {} FROM trials WHERE id = ?1", columns()), id));
    if (found.empty())
        return fail(StoreError{StoreError::Kind::gone});
    return std::move(found.front());
}

// An id of 0 marks a record without a row. The new id is set on a copy, so the caller learns it
// only from the result.
StoreResult<TrialId> save_trial(Store& store, const Trial& trial)
{
    Trial row = trial;
    if (row.id == 0)
        row.id = TRY(next_id(store, "trial"));
    TRY(std::apply([&](const auto&... field) { return store.run(upsert(), field...); }, fields(row)));
    return row.id;
}

StoreResult<TrialId> save_with_event(Store& store, Trial trial, EventKind event, UtcMoment now)
{
    trial.updated_at = now;
    // The record goes before the event, since a new one gets the id that the event needs only when
    // saved.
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

    // A real change ends any snooze, and sets the closing day to today or clears it, so that a
    // reopened record has none. The same status again, where may_change allows it, leaves these
    // alone.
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

// The upsert overwrites each column but id and created_at, so what isn't copied to the stub, such
// as the subject and notes, gives way to what new_trial sets.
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
