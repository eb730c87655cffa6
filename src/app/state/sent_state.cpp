#include "app/state/sent_state.hpp"

#include "engine/page_entry.hpp"
#include "engine/state_text.hpp"

#include <algorithm>
#include <compare>
#include <concepts>
#include <functional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace keldora::app {
namespace {

using SentEntry = SentState::SentEntry;
using SentList = SentState::SentList;

/// Bytes of the largest change kept for a page that missed it.
constexpr std::size_t largest_kept_change = 64 * 1024;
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

std::vector<std::pair<TrialId, std::size_t>> places_of(const std::vector<SentEntry>& entries)
{
    std::vector<std::pair<TrialId, std::size_t>> places;
    places.reserve(entries.size());
    for (std::size_t at = 0; at < entries.size(); ++at)
        places.emplace_back(entries[at].id, at);
    std::ranges::sort(places);
    return places;
}

/// Where the entry of `id` stands in `list`, if it is there.
std::optional<std::size_t> place_of(const SentList& list, TrialId id)
{
    const auto found = std::ranges::lower_bound(list.places, id, {}, &std::pair<TrialId, std::size_t>::first);
    return found != list.places.end() && found->first == id ? std::optional{found->second} : std::nullopt;
}

/// An entry that changed where it stands.
struct InPlace {
    bool refused = false; ///< Of which list.
    std::size_t at = 0;
    auto operator<=>(const InPlace&) const = default;
};

/// Where the entries of `ids` stand in the lists sent, which are those of `trials` and `refused` but for those
/// entries; nothing when one of them can't be found.
std::optional<std::vector<InPlace>> places_in(const SentList& trials, const SentList& refused,
                                              const engine::UiState& state, const std::vector<TrialId>& ids)
{
    if (trials.entries.size() != state.trials.size() || refused.entries.size() != state.refused.size())
        return std::nullopt;
    std::vector<InPlace> places;
    for (const TrialId id : ids) {
        if (const auto listed = place_of(trials, id); listed && state.trials[*listed].trial->id == id)
            places.push_back({false, *listed});
        else if (const auto dismissed = place_of(refused, id); dismissed && state.refused[*dismissed].trial->id == id)
            places.push_back({true, *dismissed});
        else
            return std::nullopt;
    }
    // Told in the order of the lists, as a comparison of the lists would tell them.
    std::ranges::sort(places);
    return places;
}

} // namespace

void SentState::follow_lists(const engine::UiState& state, Json* entries)
{
    const auto changes = version_ > 0 ? state.history.changed_since(entries_version_) : std::nullopt;
    entries_version_ = state.history.version;

    // Most changes leave every entry where it stood, and then only those that changed are digested and told.
    if (const auto places =
            changes && !changes->moved ? places_in(trials_, refused_, state, changes->ids) : std::nullopt) {
        Json put[2] = {Json::array(), Json::array()};
        for (const auto& [refused, at] : *places) {
            const TrialView& entry = (refused ? state.refused : state.trials)[at];
            auto& digest = (refused ? refused_ : trials_).entries[at].digest;
            if (const auto now = digest_of(entry); std::exchange(digest, now) != now && entries)
                put[refused ? 1 : 0].push_back(engine::page_entry(entry));
        }
        for (const auto& [name, listed] : {std::pair{"trials", 0}, std::pair{"refused", 1}})
            if (entries && !put[listed].empty())
                (*entries)[name] = Json{{"put", std::move(put[listed])}, {"gone", Json::array()}};
        return;
    }

    ChangedIds changed;
    if (changes)
        changed.emplace(changes->ids.begin(), changes->ids.end());
    for (const auto& [name, next, sent] :
         {std::tuple{"trials", &state.trials, &trials_}, std::tuple{"refused", &state.refused, &refused_}}) {
        auto kept = digests_of(sent->entries, *next, changed);
        if (entries)
            if (auto listed = entries_change(sent->entries, *next, kept))
                (*entries)[name] = std::move(*listed);
        sent->places = places_of(kept);
        sent->entries = std::move(kept);
    }
}

void SentState::follow_members(const engine::UiState& state, Json* differing)
{
    // Each member is kept as a digest of its text: a tree of all of them would cost more to build and compare
    // than the few that change.
    std::vector<std::pair<std::string_view, std::uint64_t>> members;
    members.reserve(members_.size());
    engine::each_state_member(state, [&](const char* name, const auto& value) {
        if constexpr (!std::same_as<std::decay_t<decltype(value)>, engine::Entries>) {
            base::JsonText text;
            engine::write_member(text, name, value);
            const std::pair<std::string_view, std::uint64_t> member{name,
                                                                    std::hash<std::string>{}(std::move(text).take())};
            if (differing && (members.size() >= members_.size() || members_[members.size()] != member))
                (*differing)[name] = value;
            members.push_back(member);
        }
    });
    members_ = std::move(members);
}

std::int64_t SentState::take(engine::UiState state)
{
    follow_members(state, nullptr);
    follow_lists(state, nullptr);
    last_change_.clear();
    return ++version_;
}

std::optional<std::string> SentState::change_since(std::int64_t since) const
{
    if (last_change_.empty() || since != version_ - 1)
        return std::nullopt;
    return last_change_;
}

Json SentState::change_to(engine::UiState state)
{
    Json change;
    if (version_ == 0) {
        change = Json{{"version", 1}, {"state", state}};
        follow_members(state, nullptr);
        follow_lists(state, nullptr);
    } else {
        Json differing = Json::object();
        Json entries = Json::object();
        follow_members(state, &differing);
        follow_lists(state, &entries);
        change = Json{{"version", version_ + 1},
                      {"since", version_},
                      {"members", std::move(differing)},
                      {"entries", std::move(entries)}};
    }
    last_change_.clear();
    if (version_ > 0) {
        // Kept only while small: a change to every record, as a new day makes, would be held at rest for nothing,
        // and the whole state serves a page that missed it as well.
        if (auto written = json::write(change); written.size() <= largest_kept_change)
            last_change_ = std::move(written);
    }
    ++version_;
    return change;
}

} // namespace keldora::app
