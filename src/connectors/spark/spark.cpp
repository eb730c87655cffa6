#include "connectors/spark/spark.hpp"

#include "base/json.hpp"
#include "connectors/spark/answers.hpp"
#include "connectors/spark/place.hpp"
#include "detect/sender.hpp"

#include <algorithm>
#include <future>
#include <map>

namespace keldora::spark {
namespace {

constexpr std::size_t threads_at_once = 8;

using Candidates = std::vector<Place::Seen>;
using MessagesByKey = std::map<std::string, MailMessage>;

connectors::SourceResult<std::vector<Json>> search(const Tool& tool, const Place& place, Day today,
                                                   const std::stop_token& stop)
{
    const auto answer = run(tool, place.search_arguments(today), stop);
    if (!answer) {
        // Not every account has a Trash.
        if (place.trash && std::holds_alternative<Said>(answer.error()))
            return {};
        return fail(classify(answer.error()));
    }
    return json::field<std::vector<Json>>(*answer, "emails").map_error([](const std::string&) {
        return connectors::SourceError::failed("Spark sent something Keldora couldn't read.");
    });
}

bool is_own_mail(const Json& entry, const std::vector<std::string>& own)
{
    const auto from = sender(json::member(entry, "from"));
    if (!from)
        return false;
    const auto account = sender(json::member(entry, "account"));
    return (account && account->address == from->address) || std::ranges::any_of(own, [&](const auto& address) {
               return address == from->address || extract::same_organisation(address, from->address);
           });
}

Candidates new_mail(const std::vector<Json>& entries, const std::vector<std::string>& own, const Place& place,
                    UtcMoment now)
{
    Candidates candidates;
    for (const Json& entry : entries) {
        const auto key = message_key(entry);
        if (key && !is_skipped(entry) && !is_own_mail(entry, own) &&
            std::ranges::find(place.seen, *key, &Place::Seen::key) == place.seen.end())
            candidates.push_back({*key, day_of(utc_wall_clock(message_date(entry).value_or(now)))});
    }
    return candidates;
}

connectors::SourceResult<> keep_messages(const Result<Json, RunError>& thread, const std::vector<std::string>& own,
                                         MessagesByKey& kept)
{
    if (!thread) {
        // A complaint about this one thread costs only that thread. If Spark has quit or shut us
        // out, the whole page must be read again, or its mail would count as seen.
        auto error = classify(thread.error());
        if (std::holds_alternative<Said>(thread.error()) && error.kind == connectors::SourceError::Kind::failed)
            return {};
        return fail(std::move(error));
    }
    const auto subject = text_in(*thread, "subject").value_or("");
    for (const Json& entry : list_in(*thread, "messages")) {
        const auto key = message_key(entry);
        if (!key || is_skipped(entry))
            continue;
        if (auto message = read_message(entry, subject, own))
            kept[*key] = std::move(*message);
    }
    return {};
}

connectors::SourceResult<MessagesByKey> read_threads(const Tool& tool, const Candidates& candidates,
                                                     const std::vector<std::string>& own, const std::stop_token& stop)
{
    MessagesByKey kept;
    for (std::size_t first = 0; first < candidates.size(); first += threads_at_once) {
        std::vector<std::future<Result<Json, RunError>>> runs;
        for (auto i = first; i < std::min(first + threads_at_once, candidates.size()); ++i)
            if (const auto& key = candidates[i].key; can_ask_for(key) && !kept.contains(key))
                runs.push_back(std::async(std::launch::async, [&] { return run(tool, {"thread", key}, stop); }));
        for (auto& thread : runs)
            TRY(keep_messages(thread.get(), own, kept));
    }
    return kept;
}

} // namespace

connectors::SourceResult<connectors::Batch> Spark::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                              const std::stop_token& stop)
{
    using namespace spark;

    const auto now = clock_.utc_now();
    const auto today = day_of(utc_wall_clock(now));
    auto place = Place::from_cursor(cursor, reach, today);

    const auto entries = TRY(search(tool_, place, today, stop));
    const auto own = own_addresses(tool_, stop);
    const auto candidates = new_mail(entries, own, place, now);
    auto messages = TRY(read_threads(tool_, candidates, own, stop));

    connectors::Batch batch;
    for (const auto& candidate : candidates) {
        if (auto found = messages.extract(candidate.key))
            batch.messages.push_back(std::move(found.mapped()));
        place.seen.push_back(candidate);
    }
    batch.more = place.advance(entries.empty(), today);
    batch.cursor = place.to_cursor();
    return batch;
}

} // namespace keldora::spark
