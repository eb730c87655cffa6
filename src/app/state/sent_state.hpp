#pragma once

#include "base/json.hpp"
#include "engine/ui_state.hpp"

#include <cstdint>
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

    /// What is kept of an entry that was sent: enough to tell whether it has changed. The pages hold the entries
    /// themselves, and a copy of thousands of them here would cost as much memory again.
    struct SentEntry {
        TrialId id = 0;
        std::uint64_t digest = 0; ///< Of its JSON.
    };

private:
    /// What is kept of the state once it is sent: its members, and each list's entries as they were.
    struct Kept {
        Json members;
        std::vector<SentEntry> trials;
        std::vector<SentEntry> refused;
    };
    [[nodiscard]] Kept kept_of(engine::UiState& state);
    void keep(Kept kept);

    std::int64_t version_ = 0;
    std::uint64_t entries_version_ = 0; ///< Of the last state's entries.
    Json members_;                      ///< All of the last state but its long lists.
    std::vector<SentEntry> trials_;
    std::vector<SentEntry> refused_;
};

} // namespace keldora::app
