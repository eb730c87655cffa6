#include "connectors/imap/inbox_reading.hpp"

#include "connectors/imap/dates.hpp"
#include "connectors/message/fingerprint.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/message.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <algorithm>
#include <limits>

namespace keldora::imap {
namespace {

constexpr std::size_t batch_size = 50;
/// A search by day may reach back almost a day before the mark, and the server's day may lie in
/// another time zone: what was read over that span has to be known, to be left out.
constexpr std::chrono::seconds remembered = std::chrono::days{3};
constexpr std::size_t most_remembered = 5'000;
/// Enough of a message to hold its headers, when only its id is wanted.
constexpr std::size_t header_bytes = 16'384;
constexpr std::size_t headers_at_once = 200;

/// A message that has been read, kept for as long as a renumbered inbox could show it as new.
struct Read {
    std::int64_t arrived = 0; ///< Its INTERNALDATE, in seconds since 1970.
    std::string id;           ///< The digest of its id.

    static Result<Read> deserialize(const Json& stored)
    {
        const auto json = TRY(connectors::as_object(stored, {"arrived", "id"}));
        Read read;
        TRY(json::read(json, "arrived", read.arrived));
        TRY(json::read(json, "id", read.id));
        return read;
    }
};

struct Place {
    std::uint32_t validity = 0;
    Uid uid = 0;              ///< A message with a higher one is new.
    std::vector<Uid> waiting; ///< Found by a search, and not fetched yet.
    /// Smaller than the usual batch after one has run out of time, until the backlog is worked off.
    std::size_t batch = batch_size;
    /// In seconds since 1970: mail that arrived before has all been seen to. None in places written
    /// before the inbox could be followed through a renumbering.
    std::optional<std::int64_t> mark;
    std::string last;       ///< The Message-ID of the newest mail read that has one.
    std::vector<Read> read; ///< What has been read since shortly before `mark`.

    static Result<Place> deserialize(const Json& stored)
    {
        const auto json =
            TRY(connectors::as_object(stored, {"validity", "uid", "waiting", "batch", "mark", "last", "read"}));
        Place place;
        TRY(json::read(json, "validity", place.validity));
        TRY(json::read(json, "uid", place.uid));
        TRY(json::read_if_present(json, "waiting", place.waiting));
        TRY(json::read_if_present(json, "batch", place.batch));
        place.batch = std::clamp<std::size_t>(place.batch, 1, batch_size);
        TRY(json::read_if_present(json, "mark", place.mark));
        TRY(json::read_if_present(json, "last", place.last));
        TRY(json::read_if_present(json, "read", place.read));
        return place;
    }

    [[nodiscard]] std::string serialize() const
    {
        Json json = {{"validity", validity}, {"uid", uid}};
        if (!waiting.empty())
            json["waiting"] = waiting;
        if (batch < batch_size)
            json["batch"] = batch;
        if (mark)
            json["mark"] = *mark;
        if (!last.empty())
            json["last"] = last;
        if (!read.empty()) {
            auto& list = json["read"] = Json::array();
            for (const auto& message : read)
                list.push_back({message.arrived, message.id});
        }
        return json::write(json);
    }

    [[nodiscard]] bool has_read(const std::string& digest) const
    {
        return std::ranges::any_of(read, [&](const Read& message) { return message.id == digest; });
    }

    /// Takes note of a message read, and forgets those that a renumbering could no longer show as new.
    void note(const Read& message)
    {
        mark = std::max(mark.value_or(message.arrived), message.arrived);
        read.push_back(message);
        std::erase_if(read, [&](const Read& old) { return old.arrived < *mark - remembered.count(); });
        if (read.size() > most_remembered)
            read.erase(read.begin(), read.end() - most_remembered);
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
    return Place{inbox.validity, newest, std::move(waiting), batch_size, unix_seconds(now)};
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

/// The id that message reading gives a mail without a Message-ID: made from its headers and its arrival,
/// which stay the same when the server numbers its mail anew.
std::string fallback_id(const Fetched& fetched)
{
    const auto arrived = parse_date_time(fetched.internal_date.value_or(""));
    return "imap:" + message::digest(message::fingerprint(message::Headers{*fetched.text}) +
                                     (arrived ? std::to_string(unix_seconds(*arrived)) : ""));
}

/// Drops from the UIDs that wait those of mail that has been read already, by its id.
CommandResult<> drop_read(Session& session, Place& place, const std::stop_token& stop)
{
    std::vector<Uid> read;
    for (std::size_t from = 0; from < place.waiting.size(); from += headers_at_once) {
        const auto uids =
            std::span{place.waiting}.subspan(from, std::min(headers_at_once, place.waiting.size() - from));
        for (const Fetched& fetched : TRY(session.fetch(uids, stop, header_bytes)))
            if (const auto mail = message::from_rfc822(*fetched.text, fallback_id(fetched), UtcMoment{});
                mail && place.has_read(message::digest(mail->id)))
                read.push_back(*fetched.uid);
    }
    std::erase_if(place.waiting, [&](Uid uid) { return std::ranges::find(read, uid) != read.end(); });
    return {};
}

/// The inbox has been numbered anew. While it still holds the newest mail read, the mail that came
/// since is found by its date, whatever it says, and what of it has been read is known by its id.
/// None when nothing tells how far the inbox was read, or its mail has gone.
CommandResult<std::optional<Place>> renumbered(Session& session, const Inbox& inbox, Place place,
                                               const std::stop_token& stop)
{
    if (!place.mark)
        return std::nullopt;
    if (const auto last = imap::quoted(place.last); !place.last.empty() && last) {
        const auto still_there = session.search("HEADER Message-ID " + *last, stop);
        if (!still_there && !still_there.error().refused)
            return fail(still_there.error());
        if (still_there && still_there->empty())
            return std::nullopt;
    }
    const auto since = from_unix_seconds(*place.mark).value_or(UtcMoment{}) - Days{1};
    place.waiting = TRY(session.search("SINCE " + format_day(day_of(utc_wall_clock(since))), stop));
    place.validity = inbox.validity;
    place.uid =
        place.waiting.empty() ? std::max<Uid>(inbox.next_uid.value_or(0), 1) - 1 : std::ranges::max(place.waiting);
    place.batch = batch_size;
    TRY(drop_read(session, place, stop));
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

std::optional<MailMessage> message_of(const Fetched& fetched, UtcMoment now, const message::Inbox& owner)
{
    return message::from_rfc822(*fetched.text, fallback_id(fetched),
                                parse_date_time(fetched.internal_date.value_or("")).value_or(now), owner);
}

/// The mail of the answers, of which `place` takes note.
std::vector<MailMessage> new_mail(const std::vector<Fetched>& answers, Place& place, UtcMoment now,
                                  const message::Inbox& owner)
{
    std::vector<MailMessage> messages;
    for (const Fetched& fetched : answers) {
        auto mail = message_of(fetched, now, owner);
        if (!mail)
            continue;
        const auto arrived = parse_date_time(fetched.internal_date.value_or("")).value_or(mail->received);
        place.note({unix_seconds(arrived), message::digest(mail->id)});
        if (mail->id != fallback_id(fetched))
            place.last = mail->id;
        messages.push_back(std::move(*mail));
    }
    return messages;
}

/// Why a batch could not be read, with what the next try should do differently.
SourceError fetch_failure(const CommandError& failure, std::span<const Uid> uids, Place before, const Place& after,
                          const std::stop_token& stop)
{
    auto error = unreadable(failure);
    // Out of time: on a slow link, a smaller batch gets through where this one did not.
    if (stop.stop_requested()) {
        before.batch = std::max<std::size_t>(uids.size() / 2, 1);
        error.cursor = before.serialize();
    }
    // The server sends a message it can't describe the same way every time: smaller batches find
    // that one message, which is then passed over, so that the mail after it is read.
    if (!failure.lost && !failure.refused && failure.description.starts_with("parse:")) {
        if (uids.size() > 1) {
            before.batch = uids.size() / 2;
            error.cursor = before.serialize();
        } else {
            error = SourceError::failed(fmt::format("The mail server sent a message that Keldora couldn't read, so "
                                                    "it has been passed over (its number in the inbox is {}).",
                                                    uids.front()));
            error.cursor = after.serialize();
        }
    }
    return error;
}

} // namespace

SourceResult<Batch> read_inbox(Session& session, const Cursor& cursor, bool deep, UtcMoment now,
                               const message::Inbox& owner, const std::stop_token& stop)
{
    const auto inbox = TRY(session.examine_inbox(stop).map_error(unreadable));
    const auto stored = connectors::read_place<Place>(cursor);
    std::optional<Place> known;
    if (stored && stored->validity == inbox.validity)
        known = TRY(follow(session, *stored, stop).map_error(search_failure));
    else if (stored)
        known = TRY(renumbered(session, inbox, *stored, stop).map_error(search_failure));
    auto place = known ? std::move(*known) : TRY(first_run(session, inbox, deep, now, stop).map_error(search_failure));
    // Numbered anew in the middle of a backlog, and maybe at every session: the scan had better stop
    // here than follow numbers that may change again.
    const bool may_go_on = !stored || stored->validity == inbox.validity || stored->waiting.empty();

    auto before = place;
    const auto uids = take_batch(place);
    Batch batch{.cursor = place.serialize(), .more = !place.waiting.empty() && may_go_on};
    if (uids.empty())
        return batch;
    const auto answers = session.fetch(uids, stop);
    if (!answers)
        return fail(fetch_failure(answers.error(), uids, std::move(before), place, stop));
    batch.messages = new_mail(*answers, place, now, owner);
    batch.cursor = place.serialize();
    return batch;
}

} // namespace keldora::imap
