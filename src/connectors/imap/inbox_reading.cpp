#include "connectors/imap/inbox_reading.hpp"

#include "connectors/imap/dates.hpp"
#include "connectors/message/message.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <algorithm>
#include <limits>

namespace keldora::imap {
namespace {

constexpr std::size_t batch_size = 50;

struct Place {
    std::uint32_t validity = 0;
    Uid uid = 0;              ///< A message with a higher one is new.
    std::vector<Uid> waiting; ///< Found by a search, and not fetched yet.
    /// Smaller than the usual batch after one has run out of time, until the backlog is worked off.
    std::size_t batch = batch_size;

    static Result<Place> deserialize(const Json& stored)
    {
        const auto json = TRY(connectors::as_object(stored, {"validity", "uid", "waiting", "batch"}));
        Place place;
        TRY(json::read(json, "validity", place.validity));
        TRY(json::read(json, "uid", place.uid));
        TRY(json::read_if_present(json, "waiting", place.waiting));
        TRY(json::read_if_present(json, "batch", place.batch));
        place.batch = std::clamp<std::size_t>(place.batch, 1, batch_size);
        return place;
    }

    [[nodiscard]] std::string serialize() const
    {
        Json json = {{"validity", validity}, {"uid", uid}};
        if (!waiting.empty())
            json["waiting"] = waiting;
        if (batch < batch_size)
            json["batch"] = batch;
        return json::write(json);
    }
};

/// A connection that drops is no fault of the mailbox's, and the next try may well get through.
SourceError unreadable(const CommandError& error)
{
    if (error.lost)
        return SourceError::unreachable("the mail server");
    return connectors::io_error("The inbox couldn't be read", error.description);
}

SourceError search_failure(const CommandError& error)
{
    return error.refused ? SourceError::failed("The mail server refused the search.")
                         : SourceError::unreachable("the mail server");
}

/// IMAP's OR stands before its two operands.
std::string any_of_the_terms(bool deep)
{
    const auto terms = connectors::imap_search_terms(deep);
    std::string condition;
    for (const auto term : std::span{terms}.first(terms.size() - 1))
        condition += fmt::format(R"(OR TEXT "{}" )", term);
    return condition + fmt::format(R"(TEXT "{}")", terms.back());
}

CommandResult<Place> first_run(Session& session, const Inbox& inbox, bool deep, UtcMoment now,
                               const std::stop_token& stop)
{
    const auto since = "SINCE " + format_day(day_of(utc_wall_clock(now)) - connectors::look_back(deep));
    const auto all = TRY(session.search(since, stop));
    // Not every server searches text.
    const auto likely = session.search(since + " " + any_of_the_terms(deep), stop);
    if (!likely && !likely.error().refused)
        return fail(likely.error());

    const Uid newest = all.empty() ? std::max<Uid>(inbox.next_uid.value_or(0), 1) - 1 : std::ranges::max(all);
    // Mail that arrived between the two searches is new, and the next fetch reads all of that. Taking
    // some of it now would move the cursor past the rest.
    auto waiting = likely.value_or(all);
    std::erase_if(waiting, [newest](Uid uid) { return uid > newest; });
    return Place{inbox.validity, newest, std::move(waiting)};
}

CommandResult<Place> follow(Session& session, Place place, const std::stop_token& stop)
{
    if (!place.waiting.empty())
        return place;
    const Uid next = place.uid == std::numeric_limits<Uid>::max() ? place.uid : place.uid + 1;
    place.waiting = TRY(session.search(fmt::format("UID {}:*", next), stop));
    // A range that ends in "*" always holds the last message, however old.
    std::erase_if(place.waiting, [&](Uid uid) { return uid <= place.uid; });
    return place;
}

std::vector<Uid> take_batch(Place& place)
{
    std::ranges::sort(place.waiting);
    place.waiting.erase(std::ranges::unique(place.waiting).begin(), place.waiting.end());
    auto uids = connectors::take_first(place.waiting, place.batch);
    if (!uids.empty())
        place.uid = std::max(place.uid, uids.back());
    if (place.waiting.empty())
        place.batch = batch_size;
    return uids;
}

std::optional<MailMessage> message_of(const Fetched& fetched, std::uint32_t validity, UtcMoment now)
{
    return message::from_rfc822(*fetched.text, fmt::format("imap:{}:{}", validity, *fetched.uid),
                                parse_date_time(fetched.internal_date.value_or("")).value_or(now));
}

} // namespace

SourceResult<Batch> read_inbox(Session& session, const Cursor& cursor, bool deep, UtcMoment now,
                               const std::stop_token& stop)
{
    const auto inbox = TRY(session.examine_inbox(stop).map_error(unreadable));
    const auto stored = connectors::read_place<Place>(cursor);
    const bool can_follow = stored && stored->validity == inbox.validity;
    auto work = can_follow ? follow(session, *stored, stop) : first_run(session, inbox, deep, now, stop);
    auto place = TRY(std::move(work).map_error(search_failure));

    auto before = place;
    const auto uids = take_batch(place);
    Batch batch{.cursor = place.serialize(), .more = !place.waiting.empty()};
    if (uids.empty())
        return batch;
    const auto answers = session.fetch(uids, stop);
    if (!answers) {
        auto error = unreadable(answers.error());
        // Out of time: on a slow link, a smaller batch gets through where this one did not.
        if (stop.stop_requested()) {
            before.batch = std::max<std::size_t>(uids.size() / 2, 1);
            error.cursor = before.serialize();
        }
        return fail(std::move(error));
    }
    for (const Fetched& fetched : *answers)
        if (auto mail = message_of(fetched, place.validity, now))
            batch.messages.push_back(std::move(*mail));
    return batch;
}

} // namespace keldora::imap
