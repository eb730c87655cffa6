/*
 * Builds the short summary meant for the widget and keeps it as a JSON file under the data folder.
 * `build` takes its totals from `stats::compute` and its list from rows that `view::rows` has
 * already sorted. `save` hands the JSON to `replace`, which writes a second file and renames it
 * over the first. `load` goes the other way, through the two `deserialize` functions.
 */
#include "core/snapshot.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "core/stats.hpp"
#include "core/view.hpp"

#include <fcntl.h>

#include <cstdio>

namespace keldora {

Result<Snapshot::Trial> Snapshot::Trial::deserialize(const Json& json)
{
    Trial trial;
    TRY(json::read(json, "id", trial.id));
    TRY(json::read(json, "service", trial.service));
    TRY(json::read(json, "started_on", trial.started_on));
    TRY(json::read(json, "ends_on", trial.ends_on));
    TRY(json::read(json, "price", trial.price));
    return trial;
}

// `generated_at` stays at its default here, so a loaded snapshot doesn't carry the moment it was
// built.
Result<Snapshot> Snapshot::deserialize(const Json& json)
{
    Snapshot snapshot;
    TRY(json::read(json, "trials", snapshot.trials));
    TRY(json::read(json, "still", snapshot.still));
    TRY(json::read(json, "saved_total", snapshot.saved_total));
    return snapshot;
}

void to_json(Json& json, const Snapshot::Trial& trial)
{
    json["id"] = trial.id;
    json["service"] = trial.service;
    json["started_on"] = trial.started_on;
    json["ends_on"] = trial.ends_on;
    json["price"] = trial.price;
}

void to_json(Json& json, const Snapshot& snapshot)
{
    json["generated_at"] = snapshot.generated_at;
    json["trials"] = snapshot.trials;
    json["still"] = snapshot.still;
    json["saved_total"] = snapshot.saved_total;
}

namespace snapshot {
namespace {

constexpr std::size_t most_trials = 8;

std::filesystem::path file_in(const std::filesystem::path& data_folder)
{
    return data_folder / "widget" / "widget-snapshot.json";
}

/// The day of the trial's charge, when it is still to come.
std::optional<Day> coming_charge(const Trial& trial, Day today)
{
    // A charge due today still counts as coming. The check for a missing end must stand before the
    // comparison that reads it.
    if (trial.kind != TrialKind::trial || trial.status != Status::active || !trial.ends_on || *trial.ends_on < today)
        return std::nullopt;
    return trial.ends_on;
}

Snapshot::Trial entry_for(const Trial& trial, Day charged_on)
{
    Snapshot::Trial entry{.id = trial.id, .service = trial.service, .ends_on = iso::format(charged_on)};
    if (trial.started_on)
        entry.started_on = iso::format(*trial.started_on);
    if (const auto price = money::of_trial(trial))
        entry.price = money::format(*price);
    return entry;
}

/// Without waiting for the disk: the next pass writes it all again.
IoResult<> replace(const std::filesystem::path& path, std::string_view content)
{
    TRY(files::make_private_folder(path.parent_path()));
    // The twin lies in the same folder, so the rename stays within one file system and can swap
    // the files in one step.
    const auto twin = std::filesystem::path{path}.replace_extension("new");
    // Truncating clears what an earlier, broken attempt may have left in the twin.
    auto file = TRY(FileDescriptor::open(twin, O_WRONLY | O_CREAT | O_TRUNC));
    TRY(file.write_all(content));
    // Closed before the rename, so that an error reported on closing leaves the old file in place.
    TRY(file.close());
    if (std::rename(twin.c_str(), path.c_str()) != 0)
        return fail_with_errno();
    return {};
}

} // namespace

Snapshot build(std::span<const Trial> trials, Now now)
{
    const Day today = now.today();
    // Taken over all the records, so `still` can cover trials that the list lacks: those beyond
    // the eighth, and those with no end day.
    const Stats totals = stats::compute(trials, today);
    Snapshot snapshot{.generated_at = now.instant, .still = totals.still, .saved_total = totals.saved_total};
    // Rows come with the earliest end first, so overdue trials lead. They are skipped without
    // using up a place: with two overdue and ten to come, the eight listed are the third to the
    // tenth.
    for (const TrialView& row : view::rows(trials, today))
        if (const auto charge = coming_charge(*row.trial, today); charge && snapshot.trials.size() < most_trials)
            snapshot.trials.push_back(entry_for(*row.trial, *charge));
    return snapshot;
}

Result<> save(const Snapshot& snapshot, const std::filesystem::path& data_folder)
{
    return replace(file_in(data_folder), json::write(snapshot)).map_error(&std::error_code::message);
}

std::optional<Snapshot> load(const std::filesystem::path& data_folder)
{
    const auto content = files::read(file_in(data_folder));
    if (auto snapshot = json::parse_as<Snapshot>(content.value_or("")))
        return std::move(*snapshot);
    return std::nullopt;
}

} // namespace snapshot
} // namespace keldora
