#include "connectors/imap/inbox_reading.hpp"

#include "base/log.hpp"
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
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace keldora::imap {
namespace {

/// Mail whose arrival lies a little before the oldest that is held may stand ahead of it in the inbox; a
/// search by day also takes the server's time zone.
constexpr Days around_the_oldest{2};

/// A connection that drops is no fault of the mailbox's, and the next try may well get through.
connectors::SourceError unreadable(const CommandError& error)
{
    if (error.lost)
        return connectors::SourceError::unreachable("the mail server");
    return connectors::io_error("The inbox couldn't be read", error.description);
}

connectors::SourceError search_failure(const CommandError& error)
{
    return error.refused ? connectors::SourceError::failed("The mail server refused the search.")
                         : connectors::SourceError::unreachable("the mail server");
}

connectors::SourceResult<std::vector<Uid>> search(Session& session, std::string_view query, const std::stop_token& stop)
{
    return session.search(query, stop).map_error(search_failure);
}

connectors::SourceResult<std::vector<Described>> describe(Session& session, std::string_view set, Numbers numbers,
                                                          const std::stop_token& stop)
{
    return session.describe(set, numbers, stop).map_error(unreadable);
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
connectors::SourceResult<std::optional<std::vector<Uid>>> likely_mail(Session& session, const std::string& since,
                                                                      Reach reach, const std::stop_token& stop)
{
    auto likely = session.search(since + " " + any_of_the_terms(reach), stop);
    if (!likely && likely.error().refused)
        return std::nullopt;
    return TRY(std::move(likely).map_error(search_failure));
}

/// The last `most` messages of the inbox, and those from `first` on before them.
connectors::SourceResult<std::vector<Described>> last_messages(Session& session, const Inbox& inbox,
                                                               std::optional<Uid> first, std::size_t most,
                                                               const std::stop_token& stop)
{
    if (inbox.messages == 0)
        return std::vector<Described>{};
    const auto from = inbox.messages > most ? inbox.messages - static_cast<std::uint32_t>(most) + 1 : 1;
    auto described = TRY(describe(session, fmt::format("{}:*", from), Numbers::places, stop));
    if (first && !described.empty() && *first < described.front().uid) {
        auto earlier =
            TRY(describe(session, fmt::format("{}:{}", *first, described.front().uid - 1), Numbers::uids, stop));
        std::ranges::move(described, std::back_inserter(earlier));
        described = std::move(earlier);
    }
    return described;
}

/// The inventory of `described`, of whose messages those that `is_to_read` are still to be read.
template <class IsToRead>
Inventory inventory_of(const std::vector<Described>& described, const IsToRead& is_to_read)
{
    Inventory inventory{.before = described.empty() ? 0 : described.front().number - 1};
    for (const auto& message : described)
        inventory.held.push_back({Key::of(message), is_to_read(message.uid)});
    return inventory;
}

connectors::SourceResult<Place> first_run(Session& session, const Inbox& inbox, Reach reach, UtcMoment now,
                                          std::size_t most, const std::stop_token& stop)
{
    const auto day = format_day(day_of(utc_wall_clock(now)) - connectors::look_back(reach));
    const auto since = "SINCE " + day;
    const auto all = TRY(search(session, since, stop));
    auto waiting = TRY(likely_mail(session, since, reach, stop)).value_or(all);

    const Uid newest = all.empty() ? std::max<Uid>(inbox.next_uid.value_or(0), 1) - 1 : std::ranges::max(all);
    // Mail that came in during the searches is new, and is read whatever it says: the inventory below takes
    // all of it, where the word search may have found only some.
    std::erase_if(waiting, [newest](Uid uid) { return uid > newest; });
    Place place{.validity = inbox.validity, .uid = newest, .waiting = std::move(waiting)};
    const auto first = place.waiting.empty() ? std::nullopt : std::optional{std::ranges::min(place.waiting)};
    const auto described = TRY(last_messages(session, inbox, first, most, stop));
    // A server that tells nothing of its messages gives no inventory to go by.
    if (described.empty() && (inbox.messages > 0 || !all.empty()))
        return place;

    const std::unordered_set<Uid> wanted{place.waiting.begin(), place.waiting.end()};
    const auto is_to_read = [&](Uid uid) { return wanted.contains(uid) || uid > newest; };
    place.inventory = inventory_of(described, is_to_read);
    // Only what is still there waits, in the inventory's order.
    place.waiting.clear();
    for (const auto& message : described) {
        if (is_to_read(message.uid))
            place.waiting.push_back(message.uid);
        place.uid = std::max(place.uid, message.uid);
    }
    return place;
}

/// A place kept from before inventories was read to `uid`: what stands up to there has been seen to.
connectors::SourceResult<> take_inventory(Session& session, const Inbox& inbox, Place& place, std::size_t most,
                                          const std::stop_token& stop)
{
    auto described = TRY(last_messages(session, inbox, std::nullopt, most, stop));
    if (described.empty() && inbox.messages > 0)
        return {};
    auto inventory = inventory_of(described, [](Uid) { return false; });
    const auto newer =
        std::ranges::find_if(described, [&](const Described& message) { return message.uid > place.uid; });
    inventory.held.resize(static_cast<std::size_t>(newer - described.begin()));
    place.inventory = std::move(inventory);
    return {};
}

Uid after(Uid uid)
{
    return uid == std::numeric_limits<Uid>::max() ? uid : uid + 1;
}

connectors::SourceResult<Place> follow(Session& session, Place place, const std::stop_token& stop)
{
    if (!place.waiting.empty())
        return place;
    place.waiting = TRY(search(session, fmt::format("UID {}:*", after(place.uid)), stop));
    // A range that ends in "*" always holds the last message, however old.
    std::erase_if(place.waiting, [&](Uid uid) { return uid <= place.uid; });
    return place;
}

/// The places, and all from `from` to `to`, as IMAP writes a set of them, such as "3,7:9".
std::string set_of(const std::set<std::uint32_t>& places, std::uint32_t from, std::uint32_t to)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    const auto add = [&](std::uint32_t first, std::uint32_t last) {
        if (!ranges.empty() && ranges.back().second + 1 >= first)
            ranges.back().second = std::max(ranges.back().second, last);
        else
            ranges.emplace_back(first, last);
    };
    for (const auto place : places)
        add(place, place);
    if (from <= to)
        add(from, to);
    std::string set;
    for (const auto& [first, last] : ranges)
        set += fmt::format("{}{}", set.empty() ? "" : ",",
                           first == last ? std::to_string(first) : fmt::format("{}:{}", first, last));
    return set;
}

/// Asks where the inventory's messages stand, and gives the answers when every message is where it was:
/// the next ones to read, the last held and some before it at growing distances, which a message put in or
/// taken out anywhere ahead of them moves, and all that has come in since at the end. None when one is not
/// where it was.
connectors::SourceResult<std::optional<std::vector<Described>>> confirmed(Session& session, const Inbox& inbox,
                                                                          const Inventory& inventory, std::size_t batch,
                                                                          const std::stop_token& stop)
{
    const auto end = inventory.end();
    if (end > inbox.messages)
        return std::nullopt;
    std::set<std::uint32_t> places;
    for (const auto index : inventory.first_pending(batch))
        places.insert(inventory.before + static_cast<std::uint32_t>(index) + 1);
    for (std::uint64_t step = 1; step <= end - inventory.before; step *= 2)
        places.insert(end + 1 - static_cast<std::uint32_t>(step));
    if (end > inventory.before)
        places.insert(inventory.before + 1);
    // What has come in since stands behind them all.
    const auto set = set_of(places, end + 1, inbox.messages);
    if (set.empty())
        return std::vector<Described>{};

    auto described = TRY(describe(session, set, Numbers::places, stop));
    std::unordered_map<std::uint32_t, const Described*> at;
    for (const auto& message : described)
        at[message.number] = &message;
    for (const auto place : places) {
        const auto found = at.find(place);
        if (found == at.end())
            return std::nullopt;
        if (Key::of(*found->second) != inventory.held[place - inventory.before - 1].key)
            return std::nullopt;
    }
    return described;
}

/// The messages from where the first that the inventory holds may now stand.
connectors::SourceResult<std::vector<Described>>
described_again(Session& session, const Inbox& inbox, const Inventory& inventory, const std::stop_token& stop)
{
    if (inbox.messages == 0)
        return std::vector<Described>{};
    // It held the inbox from its start.
    if (inventory.before == 0)
        return describe(session, "1:*", Numbers::places, stop);
    // With nothing held, nothing tells what came in: the last message marks where new mail begins.
    if (inventory.held.empty())
        return describe(session, "*", Numbers::uids, stop);
    const auto oldest = std::ranges::min(inventory.held, {}, [](const Held& held) { return held.key.arrived; });
    const auto since = from_unix_seconds(oldest.key.arrived).value_or(UtcMoment{}) - around_the_oldest;
    const auto found = TRY(search(session, "SINCE " + format_day(day_of(utc_wall_clock(since))), stop));
    return describe(session, found.empty() ? std::string{"*"} : fmt::format("{}:*", std::ranges::min(found)),
                    Numbers::uids, stop);
}

/// Describes all of the inbox that the inventory could still hold, and sets it against the inventory. None
/// when nothing of it is found again.
connectors::SourceResult<std::optional<std::vector<Described>>>
taken_again(Session& session, const Inbox& inbox, Inventory& inventory, const std::stop_token& stop)
{
    auto described = TRY(described_again(session, inbox, inventory, stop));
    auto again = held_again(inventory, described);
    if (!again)
        return std::nullopt;
    inventory = std::move(*again);
    return described;
}

/// The inbox has been numbered anew, or the messages still to read have lost their UIDs since: the inventory
/// tells where they stand, and the server their new UIDs. What has come in since is read too, wherever it
/// stands. `inventory` is the place's own, given apart. None when it doesn't fit the inbox at all.
connectors::SourceResult<std::optional<Place>> find_again(Session& session, const Inbox& inbox, Place place,
                                                          Inventory inventory, const std::stop_token& stop)
{
    auto described = TRY(confirmed(session, inbox, inventory, place.batch, stop));
    if (described) {
        for (const auto& message : *described)
            if (message.number > inventory.end())
                inventory.held.push_back({Key::of(message), true});
    } else {
        base::log_line("imap", "the inbox's messages have moved: it is described again");
        described = TRY(taken_again(session, inbox, inventory, stop));
        if (!described)
            return std::nullopt;
    }

    std::unordered_map<std::uint32_t, Uid> uid_at;
    for (const auto& message : *described)
        uid_at[message.number] = message.uid;
    place.validity = inbox.validity;
    place.uid = described->empty() ? std::max<Uid>(inbox.next_uid.value_or(0), 1) - 1
                                   : std::ranges::max(*described, {}, &Described::uid).uid;
    place.waiting.clear();
    for (const auto index : inventory.first_pending(place.batch)) {
        const auto uid = uid_at.find(inventory.before + static_cast<std::uint32_t>(index) + 1);
        if (uid == uid_at.end())
            break;
        place.waiting.push_back(uid->second);
    }
    place.inventory = std::move(inventory);
    return place;
}

/// Where to go on from, and the UIDs that wait.
connectors::SourceResult<Place> place_to_read(Session& session, const Inbox& inbox, std::optional<Place> stored,
                                              Reach reach, UtcMoment now, std::size_t most, const std::stop_token& stop)
{
    if (!stored || (!stored->inventory && stored->validity != inbox.validity))
        return first_run(session, inbox, reach, now, most, stop);
    if (!stored->inventory) {
        if (stored->waiting.empty())
            TRY(take_inventory(session, inbox, *stored, most, stop));
        return follow(session, std::move(*stored), stop);
    }
    if (stored->validity == inbox.validity && (!stored->waiting.empty() || stored->inventory->pending() == 0))
        return follow(session, std::move(*stored), stop);
    auto inventory = std::move(*stored->inventory);
    if (auto found = TRY(find_again(session, inbox, std::move(*stored), std::move(inventory), stop)))
        return std::move(*found);
    base::log_line("imap", "the inbox's messages keep no arrival: its first scan is made again");
    return first_run(session, inbox, reach, now, most, stop);
}

/// The id that message reading gives a mail without a Message-ID: made from its headers and its arrival,
/// which stay the same when the server numbers its mail anew.
std::string fallback_id(const Downloaded& downloaded)
{
    const auto arrived = parse_date_time(downloaded.internal_date.value_or(""));
    return "imap:" + message::digest(message::fingerprint(message::Headers{downloaded.text}) +
                                     (arrived ? std::to_string(unix_seconds(*arrived)) : ""));
}

std::optional<MailMessage> message_of(const Downloaded& downloaded, UtcMoment now, const message::Inbox& owner)
{
    return message::from_rfc822(downloaded.text, fallback_id(downloaded),
                                parse_date_time(downloaded.internal_date.value_or("")).value_or(now), owner);
}

/// The inbox for the answers' mail. Where no table knows its server, all that the inbox's mail has shown of it so
/// far, these answers included, tells.
message::Inbox reader_of(const std::vector<Downloaded>& answers, Place& place, message::Inbox owner)
{
    if (owner.server)
        return owner;
    auto& learned = place.learned ? *place.learned : place.learned.emplace();
    for (const Downloaded& downloaded : answers) {
        const message::Headers headers{downloaded.text};
        if (const auto sender = mime::first_address(headers.last("From"));
            sender && !message::is_own_address(sender->address, owner.addresses))
            learned.note(headers, sender->address);
    }
    if (auto id = learned.server_id())
        owner.server = message::server_writing(std::move(*id));
    return owner;
}

std::vector<MailMessage> mail_of(const std::vector<Downloaded>& answers, Place& place, UtcMoment now,
                                 const message::Inbox& inbox)
{
    const auto owner = reader_of(answers, place, inbox);
    std::vector<MailMessage> messages;
    for (const Downloaded& downloaded : answers)
        if (auto mail = message_of(downloaded, now, owner))
            messages.push_back(std::move(*mail));
    return messages;
}

/// Why a batch could not be read, with what the next try should do differently.
connectors::SourceError fetch_failure(const CommandError& failure, std::span<const Uid> uids, Place before,
                                      const Place& after, const std::stop_token& stop)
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
            error = connectors::SourceError::failed(
                fmt::format("The mail server sent a message that Keldora couldn't read, so "
                            "it has been passed over (its number in the inbox is {}).",
                            uids.front()));
            error.cursor = after.serialize();
            error.note = true;
        }
    }
    return error;
}

} // namespace

connectors::SourceResult<connectors::Batch> read_inbox(Session& session, const connectors::Cursor& cursor, Reach reach,
                                                       UtcMoment now, const message::Inbox& owner,
                                                       std::size_t most_held, const std::stop_token& stop)
{
    const auto inbox = TRY(session.examine_inbox(stop).map_error(unreadable));
    const auto stored = connectors::read_place<Place>(cursor);
    auto place = TRY(place_to_read(session, inbox, stored, reach, now, most_held, stop));
    // The inbox's server stays the same whatever the numbering of its mail.
    if (stored && !place.learned)
        place.learned = stored->learned;

    const auto before = place;
    const auto taken = place.take_batch();
    if (place.inventory)
        place.inventory->keep_at_most(most_held);
    // Mail still to read whose place couldn't be found waits for the next scan, rather than for a fetch that
    // would find no more.
    const bool pending = place.inventory && place.inventory->pending() > 0;
    connectors::Batch batch{.cursor = place.serialize(),
                            .more = !place.waiting.empty() || (pending && !taken.uids.empty())};
    if (taken.uids.empty())
        return batch;
    const auto answers = session.fetch(taken.uids, stop);
    if (!answers)
        return fail(fetch_failure(answers.error(), taken.uids, before, place, stop));
    batch.messages = mail_of(*answers, place, now, owner);
    place.note(taken, *answers);
    if (place.inventory)
        place.inventory->keep_at_most(most_held);
    batch.cursor = place.serialize();
    return batch;
}

} // namespace keldora::imap
