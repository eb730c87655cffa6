/*
 * Keeps sorted lists of entries, sums and grouped payments in step with the store's records,
 * remaking either everything or just the rows written since. `follow` chooses between `make_whole`
 * and one `remake` for each written id. Either way the lists, the maps that remember each entry's
 * sort key, the sums and the history must change together, because entries are found by binary
 * search on the remembered keys. Sums of payments are worked out later, in `paid`: until then
 * `regroup` only marks what a change touched.
 */
#include "engine/kept_views.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

namespace keldora::engine {

// Versions rise along `changed`, so the walk from its end can stop at the first one not after
// `since`. With changes 2: A, 3: B, 4: A, asking since 2 gives A, B. Asking since the current
// version gives an empty answer, which means that nothing differs, unlike no answer at all.
std::optional<EntriesChanges> EntriesHistory::changed_since(std::uint64_t since) const
{
    // A `since` above `version` can't come from this history, and one below `told_after` is older
    // than the changes still held.
    if (version == 0 || since < told_after || since > version)
        return std::nullopt;
    EntriesChanges changes;
    std::set<TrialId> named;
    for (auto at = changed.rbegin(); at != changed.rend() && at->version > since; ++at) {
        if (named.insert(at->id).second)
            changes.ids.push_back(at->id);
        changes.moved = changes.moved || at->moved;
    }
    return changes;
}

namespace {

/// Enough to tell a page what changed after a scan's page or a few commands.
constexpr std::size_t changes_told = 1024;

/// All that is left of a found record that was deleted for good. It only keeps scans from taking its mail up.
/// The record that a cancellation of something never tracked leaves has its closing day, and is shown.
bool is_stub(const Trial& dismissed)
{
    return dismissed.source_message_id && !dismissed.subject && !dismissed.closed_on;
}

TrialId id_of(const SharedTrial& record)
{
    return record->id;
}

// Needs `records` in ascending order of id. The pointer goes into `records`; null means that the
// record is gone.
const SharedTrial* record_of(TrialId id, std::span<const SharedTrial> records)
{
    const auto at = std::ranges::lower_bound(records, id, {}, id_of);
    return at != records.end() && (*at)->id == id ? &*at : nullptr;
}

} // namespace

void KeptViews::follow(const store::ListedTrials& records, Day today, Reach reach)
{
    const bool same_day = basis_ && basis_->today == today && basis_->reach == reach;
    // No value, as opposed to an empty list, means that everything has to be made again.
    const auto written = same_day ? records.written_since(basis_->followed) : std::nullopt;
    if (!written) {
        today_ = today;
        reach_ = reach;
        make_whole(records.trials);
    } else {
        // A row written several times is remade once, since `remake` reads its latest record
        // anyway.
        const std::set<TrialId> ids{written->begin(), written->end()};
        for (const TrialId id : ids)
            remake(id, records.trials);
    }
    // Set last, so that the next call asks for the rows written after those taken in here.
    basis_ = Basis{today, reach, records.end()};
}

void KeptViews::make(std::span<const Trial> records, Day today, Reach reach)
{
    std::vector<SharedTrial> shared;
    shared.reserve(records.size());
    for (const Trial& record : records)
        shared.push_back(std::make_shared<const Trial>(record));
    today_ = today;
    reach_ = reach;
    make_whole(shared);
    basis_.reset();
}

// The pointer goes into the list, so it holds only until the list next changes.
const TrialView* KeptViews::entry(TrialId id) const
{
    const auto place = places_.find(id);
    if (place == places_.end())
        return nullptr;
    // The place worked out here has to equal the remembered one, which was made with the same
    // `today_`. That is why a new day makes the lists whole.
    const auto at = std::ranges::lower_bound(trials_, place->second, {}, [this](const TrialView& entry) {
        return view::place_in_list(*entry.trial, today_);
    });
    return &*at;
}

// Reads `today_` and `reach_`, so callers set them first.
void KeptViews::make_whole(std::span<const SharedTrial> records)
{
    // Held to compare with the new lists at the end, where equal ones leave the version alone.
    auto trials_before = trials_;
    auto refused_before = refused_;
    std::vector<const SharedTrial*> listed;
    std::vector<const SharedTrial*> dismissed;
    for (const SharedTrial& record : records) {
        if (!is_listed(*record))
            continue;
        if (record->status != Status::dismissed)
            listed.push_back(&record);
        else if (!is_stub(*record))
            dismissed.push_back(&record);
    }

    // Each record's place is worked out once, not at every comparison.
    std::vector<std::pair<view::ListPlace, const SharedTrial*>> placed;
    placed.reserve(listed.size());
    for (const SharedTrial* record : listed)
        placed.emplace_back(view::place_in_list(**record, today_), record);
    std::ranges::sort(placed, {}, &std::pair<view::ListPlace, const SharedTrial*>::first);
    // Recency is a moment paired with an id, so records changed at the same moment still have one
    // fixed order.
    std::ranges::sort(dismissed, std::greater{}, [](const SharedTrial* record) { return view::recency(**record); });

    trials_ = {};
    trials_.reserve(placed.size());
    places_.clear();
    waiting_.clear();
    sums_ = stats::Sums{today_};
    for (const auto& [place, record] : placed) {
        trials_.push_back(view::trial_view(*record, today_));
        places_.emplace((*record)->id, place);
        sums_.add(**record);
        if ((*record)->status == Status::detected)
            waiting_.insert((*record)->id);
    }
    refused_ = {};
    refused_.reserve(dismissed.size());
    recency_.clear();
    for (const SharedTrial* record : dismissed) {
        refused_.push_back(view::trial_view(*record, today_));
        recency_.emplace((*record)->id, view::recency(**record));
    }
    // From here `regroup` does nothing until `paid` has grouped the subscriptions afresh.
    subscriptions_stale_ = true;
    // What changed here is not told entry by entry.
    if (trials_ != trials_before || refused_ != refused_before) {
        // From version 5 this makes both numbers 6: a state of version 5 can no longer be told
        // what changed, while one of version 6 is told that nothing did.
        history_.told_after = ++history_.version;
        history_.changed.clear();
    }
}

void KeptViews::remake(TrialId id, std::span<const SharedTrial> records)
{
    const SharedTrial* shared = record_of(id, records);
    const Trial* record = shared ? shared->get() : nullptr;
    std::optional<TrialView> now;
    // `now` stays empty for a record that is deleted, outside the reach or a stub, and then its
    // old entry is only taken out.
    if (record && is_listed(*record) && (record->status != Status::dismissed || !is_stub(*record)))
        now = view::trial_view(*shared, today_);
    const bool listed = now && record->status != Status::dismissed;
    waiting_.erase(id);
    if (listed && record->status == Status::detected)
        waiting_.insert(id);

    // Most changes leave an entry where it stands, and moving thousands of others costs more than the rest.
    const auto subscription = [](const Trial& kept) { return kept.kind == TrialKind::subscription ? &kept : nullptr; };
    if (TrialView* stays = listed ? entry_in_place(id, *record) : nullptr; stays && now) {
        // The old record is read through `stays`, so the grouping, the sums and the history take
        // it in before it is overwritten.
        regroup(subscription(*stays->trial), subscription(*record));
        sums_.remove(*stays->trial);
        note_if_changed(id, *stays, now, false);
        *stays = std::move(*now);
        sums_.add(*record);
        return;
    }

    const TakenOut was = take_out(id);
    const Trial* was_grouped = was.was_subscription && was.entry ? subscription(*was.entry->trial) : nullptr;
    regroup(was_grouped, listed ? subscription(*record) : nullptr);
    note_if_changed(id, was.entry, now, true);
    if (now)
        put_in(*record, std::move(*now));
}

// When a record moves to another service, both the old and the new one are marked. Removing before
// putting also replaces a record that stays in its service.
void KeptViews::regroup(const Trial* was, const Trial* now)
{
    if (subscriptions_stale_)
        return;
    // Only the subscriptions of the services that the payments name are grouped, and only their sums can change.
    const auto touch = [this](const Trial& record) -> std::optional<std::string> {
        auto service = service_key(record.service);
        if (!grouped_services_.contains(service))
            return std::nullopt;
        // A payment of this service may now count for another of its subscriptions, so the sums of
        // all of them are marked.
        for (const Trial& grouped : subscriptions_.of(record.service))
            stale_subscriptions_.insert(grouped.id);
        stale_subscriptions_.insert(record.id);
        stale_services_.insert(service);
        return service;
    };
    if (was && touch(*was))
        subscriptions_.remove(was->service, was->id);
    if (now && touch(*now)) {
        subscriptions_.put(*now);
        stale_subscriptions_.insert(now->id);
    }
}

// Null also when the record had no listed entry. The search compares the old records still in the
// list, so it finds the entry by its old place, which equals the new one.
TrialView* KeptViews::entry_in_place(TrialId id, const Trial& record)
{
    const auto place = places_.find(id);
    if (place == places_.end() || view::place_in_list(record, today_) != place->second)
        return nullptr;
    return &*std::ranges::lower_bound(trials_, place->second, {}, [this](const TrialView& entry) {
        return view::place_in_list(*entry.trial, today_);
    });
}

KeptViews::TakenOut KeptViews::take_out(TrialId id)
{
    const auto place_of = [this](const TrialView& entry) { return view::place_in_list(*entry.trial, today_); };
    const auto recency_of = [](const TrialView& entry) { return view::recency(*entry.trial); };

    if (const auto place = places_.find(id); place != places_.end()) {
        const auto at = std::ranges::lower_bound(trials_, place->second, {}, place_of);
        // The sums and the kind need the old record, which the move below takes out of the list.
        sums_.remove(*at->trial);
        const bool subscription = at->trial->kind == TrialKind::subscription;
        TakenOut was{std::move(*at), subscription};
        trials_.erase(at);
        places_.erase(place);
        return was;
    }
    if (const auto recency = recency_.find(id); recency != recency_.end()) {
        // The list runs from the newest to the oldest, so the search needs the same reversed order
        // as the sort.
        const auto at = std::ranges::lower_bound(refused_, recency->second, std::greater{}, recency_of);
        TakenOut was{std::move(*at)};
        refused_.erase(at);
        recency_.erase(recency);
        return was;
    }
    return {};
}

void KeptViews::put_in(const Trial& record, TrialView entry)
{
    if (record.status != Status::dismissed) {
        const auto place_of = [this](const TrialView& listed) { return view::place_in_list(*listed.trial, today_); };
        const auto place = view::place_in_list(record, today_);
        trials_.insert(std::ranges::lower_bound(trials_, place, {}, place_of), std::move(entry));
        places_.emplace(record.id, place);
        sums_.add(record);
        return;
    }
    const auto recency_of = [](const TrialView& refused) { return view::recency(*refused.trial); };
    const auto recency = view::recency(record);
    refused_.insert(std::ranges::lower_bound(refused_, recency, std::greater{}, recency_of), std::move(entry));
    recency_.emplace(record.id, recency);
}

// Equal entries, or none before and after, leave the version as it is.
void KeptViews::note_if_changed(TrialId id, const std::optional<TrialView>& was, const std::optional<TrialView>& now,
                                bool moved)
{
    // An entry that moved between the lists differs in its status, so comparing the entries is enough.
    if (was == now)
        return;
    // With versions 2 to 1025 held, the next change drops 2 and sets `told_after` to 2: a state of
    // version 2 can still be told everything, one of version 1 can't.
    if (history_.changed.size() == changes_told) {
        history_.told_after = history_.changed.front().version;
        history_.changed.erase(history_.changed.begin());
    }
    history_.changed.push_back({++history_.version, id, moved});
}

bool KeptViews::is_listed(const Trial& trial) const
{
    return reach_ == Reach::subscriptions || trial.kind != TrialKind::subscription;
}

// Payments are compared by pointer, so another vector is summed anew even if its contents are
// equal.
const SharedList<PaidSummary>& KeptViews::paid(const std::shared_ptr<const std::vector<Paid>>& payments)
{
    if (!subscriptions_stale_ && payments == summed_) {
        if (!stale_services_.empty())
            resum();
        return paid_;
    }
    std::set<std::string> services;
    payments_of_.clear();
    // A year of payments names each service a dozen times, and its key needs the name folded only once.
    std::unordered_map<std::string_view, std::vector<std::size_t>*> named;
    for (std::size_t at = 0; at < payments->size(); ++at) {
        const std::string& service = (*payments)[at].service;
        auto [known, is_new] = named.try_emplace(service);
        if (is_new) {
            auto key = service_key(service);
            // Elements of an unordered map stay put when it grows, so this pointer remains good.
            // Names that fold to one key share one list.
            known->second = &payments_of_[key];
            services.insert(std::move(key));
        }
        known->second->push_back(at);
    }
    // Grouping the subscriptions marks them as fresh, so whether they changed was asked first.
    paid_ = payments::summaries(*payments, subscriptions_of(services), today_);
    // Held on to because `payments_of_` keeps positions in this very vector.
    summed_ = payments;
    stale_services_.clear();
    stale_subscriptions_.clear();
    return paid_;
}

void KeptViews::resum()
{
    // A payment's owners are all of its service, so the sums of the other services stand as they are.
    std::vector<Paid> touched;
    for (const std::string& service : stale_services_)
        if (const auto paid = payments_of_.find(service); paid != payments_of_.end())
            for (const std::size_t at : paid->second)
                touched.push_back((*summed_)[at]);
    // Changed where it stands, unless a state still holds it.
    auto& sums = paid_.edit();
    // Goes by subscription rather than service, so the sum of one that was deleted or has left the
    // service goes too and isn't made again.
    std::erase_if(sums, [this](const PaidSummary& summary) { return stale_subscriptions_.contains(summary.trial); });
    // The sums stay in order of trial id, which this search relies on.
    for (PaidSummary& summary : payments::summaries(touched, subscriptions_, today_))
        sums.insert(std::ranges::lower_bound(sums, summary.trial, {}, &PaidSummary::trial), std::move(summary));
    stale_services_.clear();
    stale_subscriptions_.clear();
}

const RecordsByService& KeptViews::subscriptions_of(const std::set<std::string>& services)
{
    // New payments that name the same services can reuse the grouping, since `regroup` has kept it
    // current.
    if (!subscriptions_stale_ && services == grouped_services_)
        return subscriptions_;
    std::vector<Trial> listed;
    // Read as it is: changing a list that a state still holds would copy it.
    if (!services.empty())
        for (const TrialView& entry : std::as_const(trials_))
            if (entry.trial->kind == TrialKind::subscription && services.contains(service_key(entry.trial->service)))
                listed.push_back(*entry.trial);
    subscriptions_ = RecordsByService{std::move(listed)};
    grouped_services_ = services;
    subscriptions_stale_ = false;
    return subscriptions_;
}

} // namespace keldora::engine
