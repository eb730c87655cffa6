#pragma once

#include "base/json.hpp"
#include "engine/ui_state.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldora::app {

/// What the pages were last sent, so that each new state goes to them as what differs from it. A state of
/// thousands of records then costs them, and the channel, only what changed.
///
/// The payload of "changed" is `{version, state}` with a whole state, or `{version, since, members, entries}`:
/// the top-level members that differ, and for each long list whose entries changed `{put, gone, order}` —
/// the entries added or changed, the ids that left, and the ids in their new order when that is not the old
/// order without those that left and then the new ones. A page applies it only on top of version `since`.
class SentState {
public:
    /// Makes `state` the last sent and gives what takes a page there from the one before. The first time that
    /// is the whole state.
    [[nodiscard]] Json change_to(engine::UiState state);

    /// Makes `state` the last sent when the caller hands it whole to a page itself, and gives its version.
    std::int64_t take(engine::UiState state);

    /// Of the last state sent; 0 before the first.
    [[nodiscard]] std::int64_t version() const { return version_; }

    /// The last change, written, when it takes a page from version `since` to the last and is small. A page that
    /// missed it, such as the main page whose first state was made before its document could hear of a change,
    /// then catches up by that change instead of by thousands of records.
    [[nodiscard]] std::optional<std::string> change_since(std::int64_t since) const;

    /// What is kept of an entry that was sent: enough to tell whether it has changed. The pages hold the entries
    /// themselves, and a copy of thousands of them here would cost as much memory again.
    struct SentEntry {
        TrialId id = 0;
        std::uint64_t digest = 0; ///< Of its JSON.
    };

    /// What is kept of one long list.
    struct SentList {
        std::vector<SentEntry> entries; ///< In the list's order.
        /// Each id with its place in `entries`, by id: a change that moves nothing finds its few entries here.
        std::vector<std::pair<TrialId, std::size_t>> places;
    };

private:
    /// Sets the lists to those of `state`, and gives how they changed; nothing for a list that is the same.
    /// `entries` is null when the change is not asked for.
    void follow_lists(const engine::UiState& state, Json* entries);
    /// Sets the members but the long lists to those of `state`, and gives those that differ when asked.
    void follow_members(const engine::UiState& state, Json* differing);

    std::int64_t version_ = 0;
    /// The last change as written, while it is a change from the version before and no larger than a page's
    /// answer needs to be; empty otherwise.
    std::string last_change_;
    std::uint64_t entries_version_ = 0; ///< Of the last state's entries.
    /// A digest of each member of the last state but its long lists, in their order.
    std::vector<std::pair<std::string_view, std::uint64_t>> members_;
    SentList trials_;
    SentList refused_;
};

} // namespace keldora::app
