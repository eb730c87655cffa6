#include "connectors/imap/inbox_reading.hpp"

#include "connectors/imap/dates.hpp"
#include "connectors/imap/inbox_place.hpp"
#include "connectors/message/fingerprint.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/message.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace keldora::imap {
namespace {

/// What tells one message from another: enough of its headers for its id.
constexpr auto id_part = "BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)]";
/// A message without a Message-ID is known by all its headers.
constexpr auto headers_part = "BODY.PEEK[HEADER]";
constexpr std::size_t headers_at_once = 200;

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
std::string any_of_the_terms(Reach reach)
{
    const auto terms = connectors::imap_search_terms(reach);
    std::string condition;
    for (const auto term : std::span{terms}.first(terms.size() - 1))
        condition += fmt::format(R"(OR TEXT "{}" )", term);
    return condition + fmt::format(R"(TEXT "{}")", terms.back());
}

/// The mail of `since` that holds one of the words. None when the server searches no text.
CommandResult<std::optional<std::vector<Uid>>> likely_mail(Session& session, const std::string& since, Reach reach,
                                                           const std::stop_token& stop)
{
    auto likely = session.search(since + " " + any_of_the_terms(reach), stop);
    if (!likely && likely.error().refused)
        return std::nullopt;
    return TRY(std::move(likely));
}

CommandResult<Place> first_run(Session& session, const Inbox& inbox, Reach reach, UtcMoment now,
                               const std::stop_token& stop)
{
    const auto day = format_day(day_of(utc_wall_clock(now)) - connectors::look_back(reach));
    const auto since = "SINCE " + day;
    const auto all = TRY(session.search(since, stop));
    auto waiting = TRY(likely_mail(session, since, reach, stop)).value_or(all);

    const Uid newest = all.empty() ? std::max<Uid>(inbox.next_uid.value_or(0), 1) - 1 : std::ranges::max(all);
    // Mail that arrived between the two searches is new, and the next fetch reads all of that. Taking
    // some of it now would move the cursor past the rest.
    std::erase_if(waiting, [newest](Uid uid) { return uid > newest; });
    Place place{.validity = inbox.validity, .uid = newest, .waiting = std::move(waiting), .mark = unix_seconds(now)};
    if (!place.waiting.empty())
        place.window = day;
    return place;
}

Uid after(Uid uid)
{
    return uid == std::numeric_limits<Uid>::max() ? uid : uid + 1;
}

CommandResult<Place> follow(Session& session, Place place, const std::stop_token& stop)
{
    if (!place.waiting.empty())
        return place;
    place.waiting = TRY(session.search(fmt::format("UID {}:*", after(place.uid)), stop));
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

std::optional<std::string> message_id(const Fetched& fetched)
{
    return mime::last_identifier(message::Headers{*fetched.text}.last("Message-ID"));
}

/// The id of each message, by its UID; only the headers are downloaded.
CommandResult<std::vector<std::pair<Uid, std::string>>> ids_of(Session& session, std::span<const Uid> uids,
                                                               const std::stop_token& stop)
{
    std::vector<std::pair<Uid, std::string>> ids;
    std::vector<Uid> without;
    for (const Fetched& fetched : TRY(session.fetch(uids, stop, id_part))) {
        if (auto id = message_id(fetched))
            ids.emplace_back(*fetched.uid, std::move(*id));
        else
            without.push_back(*fetched.uid);
    }
    if (!without.empty())
        for (const Fetched& fetched : TRY(session.fetch(without, stop, headers_part)))
            ids.emplace_back(*fetched.uid, fallback_id(fetched));
    return ids;
}

/// Drops from the UIDs that wait those of mail that has been read already, by its id.
CommandResult<> drop_read(Session& session, Place& place, const std::stop_token& stop)
{
    if (place.read.empty())
        return {};
    std::ranges::sort(place.waiting);
    place.waiting.erase(std::ranges::unique(place.waiting).begin(), place.waiting.end());
    // Thousands of each, after a renumbering in the middle of a first run.
    std::unordered_set<std::string> digests;
    for (const auto& message : place.read)
        digests.insert(message.id);
    std::unordered_set<Uid> read;
    for (std::size_t from = 0; from < place.waiting.size(); from += headers_at_once) {
        const auto uids =
            std::span{place.waiting}.subspan(from, std::min(headers_at_once, place.waiting.size() - from));
        for (const auto& [uid, id] : TRY(ids_of(session, uids, stop)))
            if (digests.contains(message::digest(id)))
                read.insert(uid);
    }
    std::erase_if(place.waiting, [&](Uid uid) { return read.contains(uid); });
    return {};
}

/// Where the message with that Message-ID now stands. None when the inbox no longer holds it.
CommandResult<std::optional<Uid>> uid_of(Session& session, const std::string& id, const std::stop_token& stop)
{
    const auto quoted_id = imap::quoted(id);
    if (id.empty() || !quoted_id)
        return std::nullopt;
    const auto found = session.search("HEADER Message-ID " + *quoted_id, stop);
    if (!found && found.error().refused)
        return std::nullopt;
    // The search matches part of a header: of several, the first leaves out the least.
    const auto& uids = TRY(found);
    return uids.empty() ? std::nullopt : std::optional{std::ranges::min(uids)};
}

/// The inbox has been numbered anew, so that its UIDs say nothing any more. What is still to be read is
/// found again, and what of that has been read already is known by its id: the rest of a first run's
/// window, all that arrived since shortly before the newest mail read, and all that stands behind the
/// last mail accounted for, where mail moved back into the inbox goes, however old. None when nothing
/// tells how far the inbox was read.
CommandResult<std::optional<Place>> renumbered(Session& session, const Inbox& inbox, Place place, Reach reach,
                                               const std::stop_token& stop)
{
    if (!place.mark)
        return std::nullopt;
    std::vector<Uid> found;
    if (place.window && !place.waiting.empty()) {
        const auto since = "SINCE " + *place.window;
        auto likely = TRY(likely_mail(session, since, reach, stop));
        found = likely ? std::move(*likely) : TRY(session.search(since, stop));
    } else {
        place.window.reset();
    }
    const auto recent = from_unix_seconds(*place.mark).value_or(UtcMoment{}) - Days{1};
    std::ranges::copy(TRY(session.search("SINCE " + format_day(day_of(utc_wall_clock(recent))), stop)),
                      std::back_inserter(found));

    // Without the last mail, nothing tells what stands behind it: only the newest number is wanted then,
    // which an empty inbox may refuse to give.
    const auto last = TRY(uid_of(session, place.last, stop));
    auto behind = session.search(last ? fmt::format("UID {}:*", after(*last)) : "UID *", stop);
    if (!behind && (last || !behind.error().refused))
        return fail(behind.error());
    auto newer = behind.value_or(std::vector<Uid>{});
    place.validity = inbox.validity;
    place.uid = std::ranges::max(
        {last.value_or(0), newer.empty() ? 0 : std::ranges::max(newer), found.empty() ? 0 : std::ranges::max(found)});
    if (last) {
        std::erase_if(newer, [&](Uid uid) { return uid <= *last; });
        std::ranges::copy(newer, std::back_inserter(found));
    } else {
        place.last.clear();
    }
    place.waiting = std::move(found);
    place.batch = batch_size;
    TRY(drop_read(session, place, stop));
    return place;
}

/// The Message-ID of the newest mail accounted for, when the batch doesn't bring it: a renumbering looks
/// for what stands behind it. Only for a place that doesn't know where it was read to: mail that waits
/// behind the last one known would be found no more.
CommandResult<> learn_last(Session& session, Place& place, std::span<const Uid> batch, const std::stop_token& stop)
{
    if (place.uid == 0 || std::ranges::find(batch, place.uid) != batch.end())
        return {};
    const Uid newest[] = {place.uid};
    for (const Fetched& fetched : TRY(session.fetch(newest, stop, id_part)))
        if (auto id = message_id(fetched))
            place.last = std::move(*id);
    return {};
}

std::optional<MailMessage> message_of(const Fetched& fetched, UtcMoment now, const message::Inbox& owner)
{
    return message::from_rfc822(*fetched.text, fallback_id(fetched),
                                parse_date_time(fetched.internal_date.value_or("")).value_or(now), owner);
}

/// The inbox for the answers' mail. Where no table knows its server, all that the inbox's mail has shown of it so
/// far, these answers included, tells.
message::Inbox reader_of(const std::vector<Fetched>& answers, Place& place, message::Inbox owner)
{
    if (owner.server)
        return owner;
    auto& learned = place.learned ? *place.learned : place.learned.emplace();
    for (const Fetched& fetched : answers) {
        if (!fetched.text)
            continue;
        const message::Headers headers{*fetched.text};
        if (const auto sender = mime::first_address(headers.last("From"));
            sender && !message::is_own_address(sender->address, owner.addresses))
            learned.note(headers, sender->address);
    }
    if (auto id = learned.server_id())
        owner.server = message::server_writing(std::move(*id));
    return owner;
}

/// The mail of the answers, of which `place` takes note. `boundary` is the newest UID accounted for before.
std::vector<MailMessage> new_mail(const std::vector<Fetched>& answers, Place& place, Uid boundary, UtcMoment now,
                                  const message::Inbox& inbox)
{
    const auto owner = reader_of(answers, place, inbox);
    std::vector<MailMessage> messages;
    Uid newest_with_id = 0;
    for (const Fetched& fetched : answers) {
        auto mail = message_of(fetched, now, owner);
        if (!mail)
            continue;
        const auto arrived = parse_date_time(fetched.internal_date.value_or("")).value_or(mail->received);
        place.note({unix_seconds(arrived), message::digest(mail->id)});
        // Of a backlog, only the newest mail of all tells where the inbox was read to.
        if (*fetched.uid >= std::max(boundary, newest_with_id) && mail->id != fallback_id(fetched)) {
            newest_with_id = *fetched.uid;
            place.last = mail->id;
        }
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
    if (failure.garbled) {
        if (uids.size() > 1) {
            before.batch = uids.size() / 2;
            error.cursor = before.serialize();
        } else {
            error = SourceError::failed(fmt::format("The mail server sent a message that Keldora couldn't read, so "
                                                    "it has been passed over (its number in the inbox is {}).",
                                                    uids.front()));
            error.cursor = after.serialize();
            error.note = true;
        }
    }
    return error;
}

} // namespace

SourceResult<Batch> read_inbox(Session& session, const Cursor& cursor, Reach reach, UtcMoment now,
                               const message::Inbox& owner, const std::stop_token& stop)
{
    const auto inbox = TRY(session.examine_inbox(stop).map_error(unreadable));
    const auto stored = connectors::read_place<Place>(cursor);
    std::optional<Place> known;
    if (stored && stored->validity == inbox.validity)
        known = TRY(follow(session, *stored, stop).map_error(search_failure));
    else if (stored)
        known = TRY(renumbered(session, inbox, *stored, reach, stop).map_error(search_failure));
    const bool fresh = !known || known->validity != stored->validity;
    auto place = known ? std::move(*known) : TRY(first_run(session, inbox, reach, now, stop).map_error(search_failure));
    // The inbox's server stays the same whatever the numbering of its mail.
    if (stored && !place.learned)
        place.learned = stored->learned;

    auto before = place;
    const Uid boundary = place.uid;
    const auto uids = place.take_batch();
    if (fresh && place.last.empty())
        TRY(learn_last(session, place, uids, stop).map_error(unreadable));
    Batch batch{.cursor = place.serialize(), .more = !place.waiting.empty()};
    if (uids.empty())
        return batch;
    const auto answers = session.fetch(uids, stop);
    if (!answers)
        return fail(fetch_failure(answers.error(), uids, std::move(before), place, stop));
    batch.messages = new_mail(*answers, place, boundary, now, owner);
    batch.cursor = place.serialize();
    return batch;
}

} // namespace keldora::imap
