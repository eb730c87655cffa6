/*
 * Reads a Gmail mailbox in batches, with all progress kept in a cursor that holds a serialized
 * Place. find_work restores the place, or fills it from the history or a first search; read_batch
 * then takes ids off its waiting list, fetches those messages in parallel and returns the new
 * cursor with them. When a message cannot be read, count_failure puts the number of failed scans
 * into the error's cursor, so that one bad message cannot block the rest for good. The mailbox's
 * owner is looked up before the parallel fetches start, and they share it read-only.
 */
#include "connectors/gmail/gmail.hpp"

#include "base/text.hpp"
#include "connectors/gmail/message.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <future>
#include <set>

namespace keldora::gmail {
namespace {

constexpr std::size_t batch_size = 200;
constexpr std::size_t fetched_at_once = 8;
// Checked after each full page, so the list can run past it: 4,999 ids still ask for another page
// of up to 500.
constexpr std::size_t enough_search_results = 5000;
constexpr auto page_size = "500";
/// Of scans in a row that could not read a message, before it is passed over.
constexpr int most_tries = 3;

// With 90 days and the words "invoice" and "receipt" this gives newer_than:90d -in:sent -in:drafts
// {"invoice" "receipt"}. Gmail's braces mean that one of the words is enough; they are doubled in
// the format string because fmt would otherwise take them for a placeholder.
std::string search_expression(Reach reach)
{
    return fmt::format(R"(newer_than:{}d -in:sent -in:drafts {{"{}"}})", connectors::look_back(reach).count(),
                       fmt::join(connectors::search_terms(reach), R"(" ")"));
}

// Takes the query by value, so the caller's copy stays free of page tokens and can be used again
// for the next page.
url::Pairs paged(url::Pairs query, const std::optional<std::string>& page_token)
{
    query.emplace_back("maxResults", page_size);
    if (page_token)
        query.emplace_back("pageToken", *page_token);
    return query;
}

// The history reports each added message, the user's own drafts and sent mail included. One
// without labels counts as received.
bool is_received_mail(const gmail::Id& message)
{
    return std::ranges::none_of(message.label_ids, [](const std::string& label) {
        return text::is_one_of(label, {"TRASH", "DRAFT", "SPAM", "SENT"});
    });
}

message::Inbox inbox_of(const gmail::Profile& profile)
{
    return message::Inbox{{text::lower(profile.email_address)}, message::server_named("Google")};
}

} // namespace

// What the cursor remembers between batches. While ids are waiting, history is not read again; it
// is the position from which to go on once they are used up.
struct Gmail::Place {
    /// A message whose answer could not be read, and at how many scans in a row.
    struct Failing {
        std::string id;
        int tries = 0;
    };

    std::string history;              ///< Where the next reading of the history starts.
    std::vector<std::string> waiting; ///< Found and not fetched yet, in the order of their turn.
    std::optional<Failing> failing;

    static Result<Place> deserialize(const Json& stored)
    {
        const auto json = TRY(connectors::as_object(stored, {"history", "waiting", "failing"}));
        Place place;
        TRY(json::read(json, "history", place.history));
        // serialize leaves out an empty list, so its absence is normal here, and the same goes for
        // failing.
        TRY(json::read_if_present(json, "waiting", place.waiting));
        if (const auto& failing = json::member(json, "failing"); !failing.is_null()) {
            const auto record = TRY(connectors::as_object(failing, {"id", "tries"}));
            Failing unread;
            TRY(json::read(record, "id", unread.id));
            TRY(json::read(record, "tries", unread.tries));
            place.failing = std::move(unread);
        }
        return place;
    }

    [[nodiscard]] std::string serialize() const
    {
        Json json = {{"history", history}};
        if (!waiting.empty())
            json["waiting"] = waiting;
        if (failing)
            json["failing"] = {{"id", failing->id}, {"tries", failing->tries}};
        return json::write(json);
    }
};

// None when the service answers that the resource is gone; the callers each give that their own
// meaning.
template <class Record>
connectors::SourceResult<std::optional<Record>> Gmail::get(const std::string& path, const url::Pairs& query,
                                                           const std::stop_token& stop)
{
    const auto token = TRY(session_.access_token(stop));
    return client_.get_json<Record>(address_of(path, query), token, stop);
}

std::string Gmail::address_of(const std::string& path, const url::Pairs& query) const
{
    return session_.provider().api_url + path + (query.empty() ? "" : "?") + url::form(query);
}

// Needs no stored source: a temporary Gmail with the id 0 asks for the profile, and the address
// serves as both parts of the account.
connectors::SourceResult<oauth::Account> Gmail::find_account(oauth::OAuthSession session, const std::stop_token& stop)
{
    const auto address = TRY(Gmail{std::move(session), 0}.profile(stop)).email_address;
    return oauth::Account{address, address};
}

connectors::SourceResult<connectors::Batch> Gmail::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                              const std::stop_token& stop)
{
    auto place = TRY(find_work(cursor, reach, stop));
    // Copied before the batch's ids are taken off, so that after a failure the whole batch is
    // still waiting and the earlier count of failures is kept.
    const auto found = place;
    const auto ids = connectors::take_first(place.waiting, batch_size);
    std::vector<MailMessage> messages;
    if (!ids.empty()) {
        // Looked up before the threads start, because profile writes owner_ without a lock.
        const auto owner = TRY(mailbox(stop));
        auto fetched = fetch_messages(ids, owner, stop);
        if (!fetched)
            return fail(count_failure(found, std::move(fetched.error())));
        messages = std::move(*fetched);
    }
    // The whole batch was read, so no message is failing in a row any more.
    place.failing.reset();
    // The last value says whether ids are still waiting, and so whether another batch can follow
    // at once.
    return connectors::Batch{place.serialize(), std::move(messages), !place.waiting.empty()};
}

connectors::SourceError Gmail::count_failure(Place place, Unread unread) const
{
    // Trouble on the way may pass, and says nothing about the message.
    if (unread.error != client_.unreadable() && unread.error != client_.too_large())
        return std::move(unread.error);
    // Only the same message failing again adds to the count; another one starts at 1. With
    // most_tries at 3, a message that fails in three scans running gets 1, 2 and then 3, and is
    // dropped.
    const bool again = place.failing && place.failing->id == unread.id;
    place.failing = Place::Failing{unread.id, again ? place.failing->tries + 1 : 1};
    // Gmail sends such a message the same way every time: held up for good, it would hold up all after it.
    auto error = std::move(unread.error);
    if (place.failing->tries >= most_tries) {
        // Only this id goes. The others of the batch are still waiting and are fetched by the next
        // scan.
        std::erase(place.waiting, unread.id);
        place.failing.reset();
        error =
            connectors::SourceError::failed(fmt::format("Gmail sent something Keldora couldn't read for one message, "
                                                        "{} scans in a row, so it has been passed over (its id is {}).",
                                                        most_tries, unread.id));
    }
    // The error carries the cursor, since a failed batch returns no Batch to hold the new count.
    error.cursor = place.serialize();
    return error;
}

// Three cases: ids still waiting are used as they are; an empty list is filled from the history;
// and without a readable cursor, or with a history position that Gmail no longer knows, the search
// starts over.
connectors::SourceResult<Gmail::Place> Gmail::find_work(const connectors::Cursor& cursor, Reach reach,
                                                        const std::stop_token& stop)
{
    auto place = connectors::read_place<Place>(cursor);
    if (place && place->waiting.empty())
        place = TRY(read_history(place->history, stop));
    return place ? *place : first_scan(reach, stop);
}

connectors::SourceResult<Gmail::Place> Gmail::first_scan(Reach reach, const std::stop_token& stop)
{
    // Noted before the search, so that the history has whatever arrives during it.
    Place place;
    // A message that arrives during the search can therefore turn up in both the search and the
    // history. Noted afterwards, the position could skip it.
    place.history = TRY(profile(stop)).history_id;

    const url::Pairs query = {{"q", search_expression(reach)}};
    std::optional<std::string> page_token;
    do {
        const auto page = TRY(get<gmail::List>("/messages", paged(query, page_token), stop)).value_or(gmail::List{});
        for (const auto& message : page.messages)
            place.waiting.push_back(message.id);
        page_token = page.next_page_token;
    } while (page_token && place.waiting.size() < enough_search_results);

    // Gmail lists the newest first.
    std::ranges::reverse(place.waiting);
    return place;
}

connectors::SourceResult<std::optional<Gmail::Place>> Gmail::read_history(const std::string& from,
                                                                          const std::stop_token& stop)
{
    const url::Pairs query = {{"startHistoryId", from}, {"historyTypes", "messageAdded"}};
    std::string position = from;
    // A set, because several changes can name the same message.
    std::set<std::string> ids;
    std::optional<std::string> page_token;
    do {
        // No page means that the position is gone, also when earlier pages were read; their ids
        // are dropped, and find_work searches anew.
        const auto page = TRY(get<gmail::History>("/history", paged(query, page_token), stop));
        if (!page)
            return std::nullopt;
        for (const auto& change : page->history)
            for (const auto& [message] : change.messages_added)
                if (is_received_mail(message))
                    ids.insert(message.id);
        // Keeps the last known position when a page names none, so that the cursor does not lose
        // its place.
        position = page->history_id.value_or(position);
        page_token = page->next_page_token;
    } while (page_token);
    // The new position goes with ids not fetched yet, so the two must be stored together: the
    // position alone would lose those messages.
    return Place{position, {ids.begin(), ids.end()}};
}

// Keeps up to eight fetches running and collects them in the order of the ids. The result can be
// shorter than ids, since messages that are gone or give no mail are left out.
Result<std::vector<MailMessage>, Gmail::Unread>
Gmail::fetch_messages(std::span<const std::string> ids, const message::Inbox& owner, const std::stop_token& stop)
{
    std::stop_source give_up;
    // Links the caller's stop to give_up, which the fetches listen to, so that either a stop from
    // outside or a failed message ends them.
    const std::stop_callback on_stop{stop, [&] { give_up.request_stop(); }};
    std::deque<std::future<connectors::SourceResult<std::optional<MailMessage>>>> pending;
    std::vector<MailMessage> messages;

    // taken moves on with each pop_front, and so names the id that belongs to pending.front().
    for (auto next = ids.begin(), taken = ids.begin(); next != ids.end() || !pending.empty();
         pending.pop_front(), ++taken) {
        for (; next != ids.end() && pending.size() < fetched_at_once; ++next)
            pending.push_back(std::async(std::launch::async, &Gmail::fetch_message, this, *next, std::cref(owner),
                                         give_up.get_token()));

        // Waits for the oldest fetch, not the first to finish. The failure reported is thus the
        // earliest in the list, which lets count_failure meet the same id again in the next scan.
        auto message = pending.front().get();
        if (!message) {
            // The future of std::async blocks in its destructor. That keeps owner and this alive
            // for the threads, and the stop keeps the wait short.
            give_up.request_stop(); // Leaving waits for those still pending.
            return fail(Unread{*taken, std::move(message.error())});
        }
        if (auto& read = *message)
            messages.push_back(std::move(*read));
    }
    return messages;
}

// Runs on several threads at once, so it gets the owner as an argument and must not touch owner_.
// None means that the message is gone or makes no mail, which is no failure.
connectors::SourceResult<std::optional<MailMessage>>
Gmail::fetch_message(const std::string& id, const message::Inbox& owner, const std::stop_token& stop)
{
    const auto token = TRY(session_.access_token(stop));
    const auto path = "/messages/" + url::encode(id);
    auto body = client_.get_text(address_of(path, {{"format", "full"}}), token, stop);
    // Gmail would send it the same way every time: its headers alone still tell what it is about.
    if (!body && body.error() == client_.too_large())
        body = client_.get_text(address_of(path, {{"format", "metadata"}}), token, stop);
    const auto text = TRY(std::move(body));
    if (!text)
        return std::nullopt;
    // Also a message whose parts a sender has nested more deeply than JSON is read here: the batch fails,
    // and the scans count how often.
    const auto message = json::parse_as<gmail::Message>(*text);
    if (!message)
        return fail(client_.unreadable());
    return gmail::message_of(*message, session_.network().clock.utc_now(), owner);
}

// Stores the owner as a side effect, so after a first scan mailbox has its answer without a second
// request.
connectors::SourceResult<gmail::Profile> Gmail::profile(const std::stop_token& stop)
{
    auto found = TRY(get<gmail::Profile>("/profile", {}, stop));
    if (!found)
        return fail(connectors::SourceError::failed("This Google account has no Gmail."));
    owner_ = inbox_of(*found);
    return std::move(*found);
}

connectors::SourceResult<message::Inbox> Gmail::mailbox(const std::stop_token& stop)
{
    if (owner_)
        return *owner_;
    return inbox_of(TRY(profile(stop)));
}

} // namespace keldora::gmail
