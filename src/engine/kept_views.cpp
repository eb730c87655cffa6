#include "engine/kept_views.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace keldora::engine {

std::optional<EntriesChanges> EntriesHistory::changed_since(std::uint64_t since) const
{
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

const SharedTrial* record_of(TrialId id, std::span<const SharedTrial> records)
{
    const auto at = std::ranges::lower_bound(records, id, {}, id_of);
    return at != records.end() && (*at)->id == id ? &*at : nullptr;
}

} // namespace

void KeptViews::follow(const store::ListedTrials& records, Day today, Reach reach)
{
    const bool same_day = basis_ && basis_->today == today && basis_->reach == reach;
    const auto written = same_day ? records.written_since(basis_->followed) : std::nullopt;
    if (!written) {
        today_ = today;
        reach_ = reach;
        make_whole(records.trials);
    } else {
        const std::set<TrialId> ids{written->begin(), written->end()};
        for (const TrialId id : ids)
            subscriptions_stale_ = remake(id, records.trials).subscriptions_changed || subscriptions_stale_;
    }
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

const TrialView* KeptViews::entry(TrialId id) const
{
    const auto place = places_.find(id);
    if (place == places_.end())
        return nullptr;
    const auto at = std::ranges::lower_bound(trials_, place->second, {}, [this](const TrialView& entry) {
        return view::place_in_list(*entry.trial, today_);
    });
    return &*at;
}

void KeptViews::make_whole(std::span<const SharedTrial> records)
{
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
    subscriptions_stale_ = true;
    // What changed here is not told entry by entry.
    if (trials_ != trials_before || refused_ != refused_before) {
        history_.told_after = ++history_.version;
        history_.changed.clear();
    }
}

KeptViews::Remade KeptViews::remake(TrialId id, std::span<const SharedTrial> records)
{
    const SharedTrial* shared = record_of(id, records);
    const Trial* record = shared ? shared->get() : nullptr;
    std::optional<TrialView> now;
    if (record && is_listed(*record) && (record->status != Status::dismissed || !is_stub(*record)))
        now = view::trial_view(*shared, today_);
    const bool listed = now && record->status != Status::dismissed;
    waiting_.erase(id);
    if (listed && record->status == Status::detected)
        waiting_.insert(id);

    // Most changes leave an entry where it stands, and moving thousands of others costs more than the rest.
    if (TrialView* stays = listed ? entry_in_place(id, *record) : nullptr; stays && now) {
        const bool was_subscription = stays->trial->kind == TrialKind::subscription;
        sums_.remove(*stays->trial);
        note_if_changed(id, *stays, now, false);
        *stays = std::move(*now);
        sums_.add(*record);
        return {was_subscription || record->kind == TrialKind::subscription};
    }

    const TakenOut was = take_out(id);
    note_if_changed(id, was.entry, now, true);
    const PutIn put = now ? put_in(*record, std::move(*now)) : PutIn{};
    return {was.was_subscription || put.is_subscription};
}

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
        sums_.remove(*at->trial);
        const bool subscription = at->trial->kind == TrialKind::subscription;
        TakenOut was{std::move(*at), subscription};
        trials_.erase(at);
        places_.erase(place);
        return was;
    }
    if (const auto recency = recency_.find(id); recency != recency_.end()) {
        const auto at = std::ranges::lower_bound(refused_, recency->second, std::greater{}, recency_of);
        TakenOut was{std::move(*at)};
        refused_.erase(at);
        recency_.erase(recency);
        return was;
    }
    return {};
}

KeptViews::PutIn KeptViews::put_in(const Trial& record, TrialView entry)
{
    if (record.status != Status::dismissed) {
        const auto place_of = [this](const TrialView& listed) { return view::place_in_list(*listed.trial, today_); };
        const auto place = view::place_in_list(record, today_);
        trials_.insert(std::ranges::lower_bound(trials_, place, {}, place_of), std::move(entry));
        places_.emplace(record.id, place);
        sums_.add(record);
        return {record.kind == TrialKind::subscription};
    }
    const auto recency_of = [](const TrialView& refused) { return view::recency(*refused.trial); };
    const auto recency = view::recency(record);
    refused_.insert(std::ranges::lower_bound(refused_, recency, std::greater{}, recency_of), std::move(entry));
    recency_.emplace(record.id, recency);
    return {};
}

void KeptViews::note_if_changed(TrialId id, const std::optional<TrialView>& was, const std::optional<TrialView>& now,
                                bool moved)
{
    // An entry that moved between the lists differs in its status, so comparing the entries is enough.
    if (was == now)
        return;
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

const SharedList<PaidSummary>& KeptViews::paid(const std::shared_ptr<const std::vector<Paid>>& payments)
{
    // Grouping the subscriptions marks them as fresh, so whether they changed is asked first.
    if (!subscriptions_stale_ && payments == summed_)
        return paid_;
    std::set<std::string> services;
    // A year of payments names each service a dozen times, and its key needs the name folded only once.
    std::unordered_set<std::string_view> named;
    for (const Paid& payment : *payments)
        if (named.insert(payment.service).second)
            services.insert(service_key(payment.service));
    paid_ = payments::summaries(*payments, subscriptions_of(services), today_);
    summed_ = payments;
    return paid_;
}

const RecordsByService& KeptViews::subscriptions_of(const std::set<std::string>& services)
{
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
