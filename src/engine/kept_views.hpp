#pragma once

#include "core/stats.hpp"
#include "core/view.hpp"
#include "engine/by_service.hpp"
#include "store/store.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keldora::engine {

/// What the pages' state makes of the records on one day: the list's entries in their order, the refused
/// and the sums, with the listed subscriptions grouped for their payments. Kept from one state to the next
/// and made again only for the rows written since, so that a change costs what it touched rather than what
/// there is. They are made whole when the day, the setting for subscriptions or the store's generation of
/// its records changes.
class KeptViews {
public:
    /// Brings them up to date with the records that the store keeps.
    void follow(const Store::ListedTrials& records, Day today, bool subscriptions);
    /// Makes them of records that the store does not keep, and so whole again at the next `follow`.
    void make(std::span<const Trial> records, Day today, bool subscriptions);

    /// In the order of the list, without the dismissed.
    [[nodiscard]] const std::vector<TrialView>& trials() const { return trials_; }
    /// The dismissed, the most recently changed first.
    [[nodiscard]] const std::vector<TrialView>& refused() const { return refused_; }
    [[nodiscard]] Stats stats() const { return sums_.totals(); }
    /// The entry of that id, if it is listed.
    [[nodiscard]] const TrialView* entry(TrialId id) const;
    /// The subscriptions among the entries.
    [[nodiscard]] const RecordsByService& subscriptions() const { return subscriptions_; }
    /// Moves whenever the entries or the refused change, and only then.
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    struct Basis {
        Day today;
        bool subscriptions = false;
        std::uint64_t generation = 0;
        std::size_t seen = 0; ///< Of the store's rows written in that generation.
    };

    void make_whole(std::span<const Trial> records);
    /// Takes out what the record of `id` was, and puts in what it is now. True when a subscription was either.
    bool remake(TrialId id, std::span<const Trial> records);
    [[nodiscard]] bool is_listed(const Trial& trial) const;
    void group_subscriptions();

    std::optional<Basis> basis_;
    Day today_;
    bool with_subscriptions_ = false;
    std::vector<TrialView> trials_;
    std::vector<TrialView> refused_;
    /// Where each entry stands, to find it again once its record has changed.
    std::unordered_map<TrialId, view::ListPlace> places_;
    std::unordered_map<TrialId, std::pair<UtcMoment, TrialId>> recency_;
    stats::Sums sums_{Day{}};
    RecordsByService subscriptions_{{}};
    std::uint64_t version_ = 0;
};

} // namespace keldora::engine
