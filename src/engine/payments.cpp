#include "engine/payments.hpp"

#include "base/saturating.hpp"
#include "detect/catalogue.hpp"
#include "store/documents.hpp"
#include "store/trials.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace keldora::engine {

Result<Paid> Paid::deserialize(const Json& json)
{
    Paid paid;
    TRY(json::expect_object(json, "Paid"));
    TRY(json::read(json, "service", paid.service));
    TRY(json::read(json, "account", paid.account));
    TRY(json::read(json, "on", paid.on));
    TRY(json::read(json, "price", paid.price));
    return paid;
}

void to_json(Json& json, const Paid& paid)
{
    json["service"] = paid.service;
    json["account"] = paid.account;
    json["on"] = paid.on;
    json["price"] = paid.price;
}

void to_json(Json& json, const PaidSummary& summary)
{
    json["trial"] = summary.trial;
    json["count"] = summary.count;
    json["total"] = summary.total;
}

namespace payments {
namespace {

constexpr auto key = "paid";

bool is_recent(const Paid& paid, Day today)
{
    return days_between(paid.on, today) < 365;
}

bool is_same(const Paid& a, const Paid& b)
{
    return a.on == b.on && a.price == b.price && a.account == b.account &&
           catalogue::same_service(a.service, b.service);
}

/// The subscriptions that a payment may be for.
struct Owners {
    std::vector<TrialId> listed;
    bool any_dismissed = false;
};

Owners owners_of(const Paid& paid, const RecordsByService& records)
{
    Owners owners;
    for (const Trial& record : records.of(paid.service)) {
        if (record.kind != TrialKind::subscription || !accounts_agree(record.account_hint, paid.account))
            continue;
        if (record.status == Status::dismissed)
            owners.any_dismissed = true;
        else
            owners.listed.push_back(record.id);
    }
    return owners;
}

bool is_orphaned(const Paid& paid, const RecordsByService& records)
{
    const auto owners = owners_of(paid, records);
    return owners.any_dismissed && owners.listed.empty();
}

} // namespace

store::StoreResult<std::vector<Paid>> load(store::Store& store)
{
    return store::load_document<std::vector<Paid>>(store, key);
}

store::StoreResult<std::shared_ptr<const std::vector<Paid>>> load_shared(store::Store& store)
{
    return store::load_shared_document<std::vector<Paid>>(store, key);
}

store::StoreResult<> record(store::Store& store, std::span<const Paid> seen, const RecordsByService& records, Day today)
{
    auto list = TRY(load(store));
    const auto stored = list.size();
    for (const Paid& paid : seen)
        if (std::ranges::none_of(list, [&](const Paid& known) { return is_same(known, paid); }))
            list.push_back(paid);
    const auto kept = [&](const Paid& paid) { return is_recent(paid, today) && !is_orphaned(paid, records); };
    // Most pages of a scan only add to the list, and a year of payments can be long.
    if (std::ranges::all_of(list, kept))
        return store::append_to_document(store, key, std::span<const Paid>{list}.subspan(stored));
    std::erase_if(list, std::not_fn(kept));
    return store::save_document(store, key, list);
}

store::StoreResult<> prune(store::Store& store, Day today)
{
    auto records = TRY(store::list_trials(store));
    return record(store, {}, RecordsByService{std::move(records)}, today);
}

std::vector<PaidSummary> summaries(std::span<const Paid> list, const RecordsByService& records, Day today)
{
    // Hashed rather than ordered: a year of payments of thousands of subscriptions is looked up a dozen times a
    // service, and a state is built after every change.
    /// How many payments each subscription had, and their sums so far, a sum for each currency code as written.
    struct Tally {
        std::size_t count = 0;
        std::vector<Money> sums;
    };
    std::unordered_map<TrialId, Tally> amounts;
    std::unordered_set<TrialId> in_doubt;
    // A year of payments names each service a dozen times, and finding its records means finding its name.
    std::unordered_map<std::string_view, std::unordered_map<std::optional<std::string_view>, std::vector<TrialId>>>
        known_owners;
    for (const Paid& paid : list) {
        if (!is_recent(paid, today))
            continue;
        const auto [found, is_new] = known_owners[paid.service].try_emplace(paid.account);
        if (is_new)
            found->second = owners_of(paid, records).listed;
        const auto& owners = found->second;
        if (owners.size() == 1) {
            auto& tally = amounts[owners.front()];
            ++tally.count;
            const auto sum = std::ranges::find(tally.sums, paid.price.currency, &Money::currency);
            if (sum == tally.sums.end())
                tally.sums.push_back(paid.price);
            else
                sum->minor = saturating::add(sum->minor, paid.price.minor);
        } else
            in_doubt.insert(owners.begin(), owners.end());
    }

    std::vector<PaidSummary> sums;
    for (const auto& [subscription, tally] : amounts)
        if (!in_doubt.contains(subscription))
            sums.push_back({subscription, tally.count, money::totals(tally.sums)});
    std::ranges::sort(sums, {}, &PaidSummary::trial);
    return sums;
}

} // namespace payments
} // namespace keldora::engine
