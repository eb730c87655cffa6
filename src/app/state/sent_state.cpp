#include "app/state/sent_state.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace keldora {
namespace {

/// The entries of `next` that `before` lacks or had otherwise, the ids that left, and the order if it moved.
/// Nothing when the list is as it was. `changed` are the ids of the only entries that may differ, when
/// those are known.
std::optional<Json> entries_change(const std::vector<TrialView>& before, const std::vector<TrialView>& next,
                                   const std::optional<std::unordered_set<TrialId>>& changed)
{
    // Most changes leave the order as it was, and the entries can then be compared side by side.
    const auto id = [](const TrialView& entry) { return entry.trial.id; };
    if (std::ranges::equal(before, next, {}, id, id)) {
        Json put = Json::array();
        for (std::size_t at = 0; at < next.size(); ++at)
            if ((!changed || changed->contains(next[at].trial.id)) && !(before[at] == next[at]))
                put.push_back(next[at]);
        if (put.empty())
            return std::nullopt;
        return Json{{"put", std::move(put)}, {"gone", Json::array()}};
    }

    std::unordered_map<TrialId, const TrialView*> old;
    old.reserve(before.size());
    for (const TrialView& entry : before)
        old.emplace(entry.trial.id, &entry);

    Json put = Json::array();
    std::vector<TrialId> added;
    std::unordered_set<TrialId> staying;
    staying.reserve(next.size());
    for (const TrialView& entry : next) {
        staying.insert(entry.trial.id);
        const auto known = old.find(entry.trial.id);
        if (known == old.end())
            added.push_back(entry.trial.id);
        const bool may_differ = !changed || changed->contains(entry.trial.id);
        if (known == old.end() || (may_differ && !(*known->second == entry)))
            put.push_back(entry);
    }

    Json gone = Json::array();
    std::vector<TrialId> expected;
    expected.reserve(next.size());
    for (const TrialView& entry : before) {
        if (staying.contains(entry.trial.id))
            expected.push_back(entry.trial.id);
        else
            gone.push_back(entry.trial.id);
    }
    expected.insert(expected.end(), added.begin(), added.end());

    std::vector<TrialId> order(next.size());
    std::ranges::transform(next, order.begin(), [](const TrialView& entry) { return entry.trial.id; });
    if (put.empty() && gone.empty() && order == expected)
        return std::nullopt;

    Json change{{"put", std::move(put)}, {"gone", std::move(gone)}};
    if (order != expected)
        change["order"] = order;
    return change;
}

} // namespace

Json SentState::change_to(UiState state, const std::optional<Json>& whole)
{
    std::optional<Json> full;
    if (version_ == 0)
        full = whole ? *whole : Json(state);
    std::optional<std::unordered_set<TrialId>> changed;
    if (const auto ids = state.history.changed_since(entries_version_))
        changed.emplace(ids->begin(), ids->end());
    entries_version_ = state.history.version;
    auto trials = std::exchange(state.trials, {});
    auto refused = std::exchange(state.refused, {});
    Json members = state;
    members.erase("trials");
    members.erase("refused");

    Json change;
    if (full) {
        change = Json{{"version", version_ + 1}, {"state", std::move(*full)}};
    } else {
        Json differing = Json::object();
        for (const auto& [key, value] : members.items())
            if (const auto old = members_.find(key); old == members_.end() || *old != value)
                differing[key] = value;
        Json entries = Json::object();
        if (auto listed = entries_change(trials_, trials, changed))
            entries["trials"] = std::move(*listed);
        if (auto listed = entries_change(refused_, refused, changed))
            entries["refused"] = std::move(*listed);
        change = Json{{"version", version_ + 1},
                      {"since", version_},
                      {"members", std::move(differing)},
                      {"entries", std::move(entries)}};
    }

    ++version_;
    members_ = std::move(members);
    trials_ = std::move(trials);
    refused_ = std::move(refused);
    return change;
}

} // namespace keldora
