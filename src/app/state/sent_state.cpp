#include "app/state/sent_state.hpp"

#include "engine/page_entry.hpp"
#include "engine/state_text.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace keldora::app {
namespace {

using SentEntry = SentState::SentEntry;
using ChangedIds = std::optional<std::unordered_set<TrialId>>;

/// Of what the pages hold of the entry, so that a change to the rest of its record sends nothing.
std::uint64_t digest_of(const TrialView& entry)
{
    base::JsonText text;
    engine::write_entry(text, entry);
    return std::hash<std::string>{}(std::move(text).take());
}

/// What is kept of `next`: for an entry that can't have changed since `before`, the digest that it had, and for
/// the rest a new one. `changed` are the ids of the only entries that may differ, when those are known.
std::vector<SentEntry> digests_of(const std::vector<SentEntry>& before, const std::vector<TrialView>& next,
                                  const ChangedIds& changed)
{
    const auto entry_id = [](const TrialView& entry) { return entry.trial->id; };
    // Most changes touch a few entries and move none, and then only those few are digested again.
    if (changed && std::ranges::equal(before, next, {}, &SentEntry::id, entry_id)) {
        auto kept = before;
        for (std::size_t at = 0; at < next.size(); ++at)
            if (changed->contains(next[at].trial->id))
                kept[at].digest = digest_of(next[at]);
        return kept;
    }

    std::unordered_map<TrialId, std::uint64_t> old;
    if (changed) {
        old.reserve(before.size());
        for (const SentEntry& entry : before)
            old.emplace(entry.id, entry.digest);
    }
    std::vector<SentEntry> kept;
    kept.reserve(next.size());
    for (const TrialView& entry : next) {
        const auto known = old.find(entry.trial->id);
        const bool same = changed && known != old.end() && !changed->contains(entry.trial->id);
        kept.push_back({entry.trial->id, same ? known->second : digest_of(entry)});
    }
    return kept;
}

/// The entries of `next` that `before` lacks or had otherwise, the ids that left, and the order if it moved.
/// Nothing when the list is as it was. `kept` is what is kept of `next`.
std::optional<Json> entries_change(const std::vector<SentEntry>& before, const std::vector<TrialView>& next,
                                   const std::vector<SentEntry>& kept)
{
    // Most changes leave the order as it was, and the entries can then be compared side by side.
    if (std::ranges::equal(before, kept, {}, &SentEntry::id, &SentEntry::id)) {
        Json put = Json::array();
        for (std::size_t at = 0; at < next.size(); ++at)
            if (before[at].digest != kept[at].digest)
                put.push_back(engine::page_entry(next[at]));
        if (put.empty())
            return std::nullopt;
        return Json{{"put", std::move(put)}, {"gone", Json::array()}};
    }

    std::unordered_map<TrialId, std::uint64_t> old;
    old.reserve(before.size());
    for (const SentEntry& entry : before)
        old.emplace(entry.id, entry.digest);

    Json put = Json::array();
    std::vector<TrialId> added;
    std::unordered_set<TrialId> staying;
    staying.reserve(kept.size());
    for (std::size_t at = 0; at < kept.size(); ++at) {
        staying.insert(kept[at].id);
        const auto known = old.find(kept[at].id);
        if (known == old.end())
            added.push_back(kept[at].id);
        if (known == old.end() || known->second != kept[at].digest)
            put.push_back(engine::page_entry(next[at]));
    }

    Json gone = Json::array();
    std::vector<TrialId> expected;
    expected.reserve(kept.size());
    for (const SentEntry& entry : before) {
        if (staying.contains(entry.id))
            expected.push_back(entry.id);
        else
            gone.push_back(entry.id);
    }
    expected.insert(expected.end(), added.begin(), added.end());

    std::vector<TrialId> order(kept.size());
    std::ranges::transform(kept, order.begin(), &SentEntry::id);
    if (put.empty() && gone.empty() && order == expected)
        return std::nullopt;

    Json change{{"put", std::move(put)}, {"gone", std::move(gone)}};
    if (order != expected)
        change["order"] = order;
    return change;
}

} // namespace

SentState::Kept SentState::kept_of(engine::UiState& state)
{
    ChangedIds changed;
    if (const auto ids = state.history.changed_since(entries_version_))
        changed.emplace(ids->begin(), ids->end());
    entries_version_ = state.history.version;
    // The members are written without the long lists, which are kept as digests. The lists are shared, not copied.
    const auto trials = std::exchange(state.trials, {});
    const auto refused = std::exchange(state.refused, {});
    Kept kept{state, digests_of(trials_, trials, changed), digests_of(refused_, refused, changed)};
    kept.members.erase("trials");
    kept.members.erase("refused");
    state.trials = trials;
    state.refused = refused;
    return kept;
}

void SentState::keep(Kept kept)
{
    ++version_;
    members_ = std::move(kept.members);
    trials_ = std::move(kept.trials);
    refused_ = std::move(kept.refused);
}

std::int64_t SentState::take(engine::UiState state)
{
    keep(kept_of(state));
    return version_;
}

Json SentState::change_to(engine::UiState state)
{
    auto kept = kept_of(state);
    Json change;
    if (version_ == 0) {
        change = Json{{"version", 1}, {"state", state}};
    } else {
        Json differing = Json::object();
        for (const auto& [key, value] : kept.members.items())
            if (const auto old = members_.find(key); old == members_.end() || *old != value)
                differing[key] = value;
        Json entries = Json::object();
        if (auto listed = entries_change(trials_, state.trials, kept.trials))
            entries["trials"] = std::move(*listed);
        if (auto listed = entries_change(refused_, state.refused, kept.refused))
            entries["refused"] = std::move(*listed);
        change = Json{{"version", version_ + 1},
                      {"since", version_},
                      {"members", std::move(differing)},
                      {"entries", std::move(entries)}};
    }
    keep(std::move(kept));
    return change;
}

} // namespace keldora::app
