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
    SharedList<PaidSummary> paid;
    /// The records to check among `trials` that ask about a change to another record in view.
    std::vector<engine::QuestionView> questions;
    /// How `trials` and `refused` came about. Not sent.
    EntriesHistory history;
};

/// Hands each member of the state that the pages have to `member(name, value)`, in the order that it is written.
template <class Member>
void each_state_member(const UiState& state, Member&& member)
{
    member("demo", state.demo);
    member("today", state.today);
    member("now", state.now);
    member("last_scan_at", state.last_scan_at);
    member("scanning", state.scanning);
    member("trials", state.trials);
    member("stats", state.stats);
    member("sources", state.sources);
    member("settings", state.settings);
    member("notifications", state.notifications);
    member("reminders_failed", state.reminders_failed);
    member("saving_trouble", state.saving_trouble);
    member("updates_possible", state.updates_possible);
    member("update", state.update);
    member("offers", state.offers);
    member("offers_possible", state.offers_possible);
    member("alerts", state.alerts);
    member("refused", state.refused);
    member("paid", state.paid);
    member("questions", state.questions);
}

void to_json(Json& json, const SourceView& source);
void to_json(Json& json, const UpdateInfo& update);
void to_json(Json& json, const UiState& state);

/// The part of the state that follows from the store. What lives only in memory is left at its default.
/// `views` are what the last state made of the records, and are brought up to date.
[[nodiscard]] store::StoreResult<UiState> stored_state(store::Store& store, KeptViews& views, Now now);

} // namespace keldora::engine
