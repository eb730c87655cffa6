#pragma once

#include "base/shared_list.hpp"
#include "core/reach.hpp"
#include "core/stats.hpp"
#include "core/view.hpp"
#include "engine/by_service.hpp"
#include "engine/payments.hpp"
#include "store/store.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keldora::engine {

/// A list of entries, which states share with what made them until it changes.
using Entries = SharedList<TrialView>;

/// What changed of the entries between two states.
struct EntriesChanges {
    std::vector<TrialId> ids; ///< Those that may differ, each once.
    /// Whether any of them came, went, or stands elsewhere in its list. When none did, every entry stands where
    /// it stood, and only those of `ids` may differ.
    bool moved = false;
};

/// How a state's entries came about, so that what differs between two states of one engine can be told
/// without comparing thousands of entries.
struct EntriesHistory {
    /// One entry's change.
    struct Change {
        std::uint64_t version = 0; ///< That it made.
        TrialId id = 0;
        bool moved = false; ///< It came, went, or may stand elsewhere.
    };

    /// The same in two states just when their entries and refused are. 0 for a state made otherwise.
    std::uint64_t version = 0;
    /// `changed` names every entry that changed in the versions after this one.
    std::uint64_t told_after = 0;
    /// The entries that changed, the latest last.
    std::vector<Change> changed;

    /// What may differ from the entries in the state of `version` since; nothing when that can't be told.
    [[nodiscard]] std::optional<EntriesChanges> changed_since(std::uint64_t since) const;
};

/// What the pages' state makes of the records on one day: the list's entries in their order, the refused
/// and the sums, with the listed subscriptions grouped for their payments. Kept from one state to the next
/// and made again only for the rows written since, so that a change costs what it touched rather than what
/// there is. They are made whole when the day, the setting for subscriptions or the store's generation of
/// its records changes.
class KeptViews {
public:
    /// Brings them up to date with the records that the store keeps.
    void follow(const store::ListedTrials& records, Day today, Reach reach);
    /// Makes them of records that the store does not keep, and so whole again at the next `follow`.
    void make(std::span<const Trial> records, Day today, Reach reach);

    /// In the order of the list, without the dismissed.
    [[nodiscard]] const Entries& trials() const { return trials_; }
    /// The dismissed, the most recently changed first.
    [[nodiscard]] const Entries& refused() const { return refused_; }
    [[nodiscard]] Stats stats() const { return sums_.totals(); }
    /// The entry of that id, if it is listed.
    [[nodiscard]] const TrialView* entry(TrialId id) const;
    /// What the listed subscriptions have cost by `payments`. A year of payments is a dozen for each subscription,
    /// so they are summed again only once they or the subscriptions have changed, and the states share the sums.
    [[nodiscard]] const SharedList<PaidSummary>& paid(const std::shared_ptr<const std::vector<Paid>>& payments);
    [[nodiscard]] const EntriesHistory& history() const { return history_; }
    /// The ids of the entries of `trials` that wait for the user's check.
    [[nodiscard]] const std::set<TrialId>& waiting() const { return waiting_; }

private:
    struct Basis {
        Day today;
        Reach reach = Reach::trials;
        store::ListingPosition followed; ///< How far the store's records have been taken in.
    };

    /// What a record's entry was, once it has been taken out of the lists and the sums.
    struct TakenOut {
        std::optional<TrialView> entry; ///< None when the record wasn't shown.
        bool was_subscription = false;  ///< A listed one, which the grouping loses.
    };

    void make_whole(std::span<const SharedTrial> records);
    /// Takes out what the record of `id` was, and puts in what it is now.
    void remake(TrialId id, std::span<const SharedTrial> records);
    /// Follows a listed subscription's change in the grouping, and notes the sums that it touches: `was` is what
    /// the record's listed entry was, `now` what it is, either none when it is no listed subscription.
    void regroup(const Trial* was, const Trial* now);
    /// Sums again the payments of the services whose subscriptions changed, and keeps the other sums.
    void resum();
    /// The listed entry of a record whose place in the list is the same as before its change, if it has one.
    TrialView* entry_in_place(TrialId id, const Trial& record);
    TakenOut take_out(TrialId id);
    void put_in(const Trial& record, TrialView entry);
    /// The subscriptions among the entries whose `service_key` is one of `services`: those that a list of payments
    /// names are few, and a copy of all of them would cost as much again as the records.
    [[nodiscard]] const RecordsByService& subscriptions_of(const std::set<std::string>& services);
    void note_if_changed(TrialId id, const std::optional<TrialView>& was, const std::optional<TrialView>& now,
                         bool moved);
    [[nodiscard]] bool is_listed(const Trial& trial) const;

    std::optional<Basis> basis_;
    Day today_;
    Reach reach_ = Reach::trials;
    Entries trials_;
    Entries refused_;
    /// Where each entry stands, to find it again once its record has changed.
    std::unordered_map<TrialId, view::ListPlace> places_;
    std::unordered_map<TrialId, std::pair<UtcMoment, TrialId>> recency_;
    std::set<TrialId> waiting_;
    stats::Sums sums_{Day{}};
    RecordsByService subscriptions_{{}};
    std::set<std::string> grouped_services_; ///< Those of `subscriptions_`.
    bool subscriptions_stale_ = true;        ///< All of the entries were made again since they were grouped.
    /// Of the grouped services, those whose subscriptions changed since their payments were summed, and the
    /// subscriptions that were or are in them, whose sums are made again.
    std::set<std::string> stale_services_;
    std::set<TrialId> stale_subscriptions_;
    std::shared_ptr<const std::vector<Paid>> summed_; ///< The payments that `paid_` sums, while it does.
    /// Where the payments of each of the grouped services stand in `summed_`.
    std::unordered_map<std::string, std::vector<std::size_t>> payments_of_;
    SharedList<PaidSummary> paid_;
    EntriesHistory history_{.version = 1, .told_after = 1};
};

} // namespace keldora::engine
