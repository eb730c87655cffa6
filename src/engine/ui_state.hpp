#pragma once

#include "base/clock.hpp"
#include "core/settings.hpp"
#include "core/source.hpp"
#include "core/stats.hpp"
#include "core/view.hpp"
#include "engine/alerts.hpp"
#include "engine/kept_views.hpp"
#include "engine/offer.hpp"
#include "engine/payments.hpp"
#include "engine/permission.hpp"
#include "engine/question.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keldora::engine {

/// A mailbox as the pages show it.
struct SourceView {
    SourceId id = 0;
    SourceKind kind = SourceKind::imap;
    std::string name;
    std::string detail; ///< The address, or where its mail is read from.
    SourceState state = SourceState::connected;
    std::optional<std::string> error;

    bool operator==(const SourceView&) const = default;
};

/// A newer version of Keldora.
struct UpdateInfo {
    std::string version;
    std::string notes;

    bool operator==(const UpdateInfo&) const = default;
};

/// Everything that the pages show, as it was at one moment.
struct UiState {
    bool demo = false;
    Day today;
    UtcMoment now;
    std::optional<UtcMoment> last_scan_at;
    bool scanning = false;
    Entries trials; ///< In the order of the list, without the dismissed.
    Stats stats;
    std::vector<SourceView> sources;
    Settings settings;
    Permission notifications = Permission::unavailable;
    bool reminders_failed = false;
    /// What keeps Keldora from saving what changes, or what became of its folder, in the user's words.
    std::optional<std::string> saving_trouble;
    bool updates_possible = false;
    std::optional<UpdateInfo> update;
    std::vector<Offer> offers;
    bool offers_possible = false;
    std::vector<Alert> alerts;
    Entries refused; ///< The dismissed, the most recently changed first.
    std::vector<PaidSummary> paid;
    /// The records to check among `trials` that ask about a change to another record in view.
    std::vector<engine::QuestionView> questions;
    /// How `trials` and `refused` came about. Not sent.
    EntriesHistory history;
};

void to_json(Json& json, const SourceView& source);
void to_json(Json& json, const UpdateInfo& update);
void to_json(Json& json, const UiState& state);

/// The part of the state that follows from the store. What lives only in memory is left at its default.
/// `views` are what the last state made of the records, and are brought up to date.
[[nodiscard]] store::StoreResult<UiState> stored_state(store::Store& store, KeptViews& views, Now now);

} // namespace keldora::engine
