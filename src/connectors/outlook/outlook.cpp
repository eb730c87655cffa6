#include "connectors/outlook/outlook.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "connectors/message/body.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/message/provenance.hpp"
#include "connectors/outlook/account.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <fmt/format.h>

namespace keldora::outlook {
namespace {

using outlook::Item;
using outlook::Page;

constexpr std::size_t page_size = 50;
constexpr auto sample_size = "25";

connectors::SourceError no_mailbox()
{
    return connectors::SourceError::failed("This Microsoft account has no mailbox.");
}

/// Graph takes the whole expression as one quoted phrase.
std::string search_expression(UtcMoment now, Reach reach)
{
    const Day since = day_of(utc_wall_clock(now)) - connectors::look_back(reach);
    return fmt::format(R"x("received>={} AND (\"{}\")")x", iso::format(since),
                       fmt::join(connectors::search_terms(reach), R"(\" OR \")"));
}

std::string id_of(const Item& item)
{
    const std::string id{text::strip(item.internet_message_id.value_or(""), "<>")};
    return id.empty() ? "outlook:" + item.id : id;
}

/// The headers that Graph kept, put back into the form in which they were sent.
std::string header_block(const std::vector<outlook::Header>& headers)
{
    std::string block;
    for (const auto& [name, value] : headers) {
        // A line break would let one header forge the next.
        if (name.empty() || name.find_first_of(": \t\r\n") != std::string::npos)
            continue;
        auto line = value;
        std::ranges::replace_if(line, [](char byte) { return byte == '\r' || byte == '\n'; }, ' ');
        block += fmt::format("{}: {}\r\n", name, line);
    }
    return block + "\r\n";
}

message::Provenance provenance_of(const Item& item, std::string_view sender, const message::Inbox& owner)
{
    if (!item.internet_message_headers.empty())
        return message::provenance(message::Headers{header_block(item.internet_message_headers)}, sender, owner);
    // Without the headers, nothing proves where the mail came from, and only Graph's lists tell whom it was for.
    message::Provenance provenance{.from_owner = message::is_own_address(sender, owner.addresses)};
    for (const auto* const people : {&item.to_recipients, &item.cc_recipients})
        for (const outlook::Person& person : *people)
            if (auto address = text::lower(person.email_address.address); text::contains(address, "@"))
                provenance.recipients.push_back(std::move(address));
    message::address_to(provenance, provenance.recipients, owner);
    return provenance;
}

std::optional<MailMessage> message_of(const Item& item, UtcMoment now, const message::Inbox& owner)
{
    if (!item.from || !item.body || item.is_draft)
        return std::nullopt;
    auto body = text::equal_ignoring_ascii_case(item.body->content_type, "html")
                    ? message::html_to_text(item.body->content)
                    : message::Body{.text = message::cut_text(item.body->content)};
    const auto sender = text::lower(item.from->email_address.address);
    auto provenance = provenance_of(item, sender, owner);
    MailMessage mail{
        .id = id_of(item),
        .from_name = item.from->email_address.name,
        .from_address = sender,
        .subject = item.subject.value_or(""),
        .text = std::move(body.text),
        .links = std::move(body.links),
        .received = item.received_date_time.value_or(now),
        .authentication = std::move(provenance.authentication),
        .plain_sender = provenance.plain_sender,
        .recipients = std::move(provenance.recipients),
        .reached = std::move(provenance.reached),
        .to_identity = provenance.to_identity,
        .to_owner = provenance.to_owner,
        .from_owner = provenance.from_owner,
    };
    if (!item.to_recipients.empty())
        mail.to = text::lower(item.to_recipients.front().email_address.address);
    return mail;
}

/// `link` with the value of its query's pair `name` changed, where it has that pair.
std::string replacing(const std::string& link, const std::string& name, const std::string& value)
{
    const auto query = url::query_of(link);
    const auto pair = query.find(name);
    return pair == query.end() || pair->second == value ? link : url::with_pair(link, name, value);
}

/// `link` asking for pages of `size`. Graph takes it from "$top" where a listing has that, and from the
/// Prefer header everywhere.
std::string with_page_size(const std::string& link, std::size_t size)
{
    return replacing(link, "$top", std::to_string(size));
}

} // namespace

struct Outlook::Place {
    std::string delta;                 ///< The link that tells what has arrived in the inbox.
    std::optional<std::string> search; ///< The next page of the first run's search, while that lasts.
    /// Smaller than the usual page after one was too large to read, until the item that made it so is passed.
    std::size_t size = page_size;
    std::size_t left = 0; ///< How many more pages of `size` before the usual size again.

    static Result<Place> deserialize(const Json& stored)
    {
        const auto json = TRY(connectors::as_object(stored, {"delta", "search", "size", "left"}));
        Place place;
        TRY(json::read(json, "delta", place.delta));
        TRY(json::read(json, "search", place.search));
        TRY(json::read_if_present(json, "size", place.size));
        TRY(json::read_if_present(json, "left", place.left));
        if (place.size < 1 || place.size >= page_size || place.left == 0)
            place.back_to_usual_pages();
        return place;
    }

    [[nodiscard]] std::string serialize() const
    {
        Json json = {{"delta", delta}};
        if (search)
            json["search"] = *search;
        if (size < page_size) {
            json["size"] = size;
            json["left"] = left;
        }
        return json::write(json);
    }

    /// Takes note of a page read. After the last page of a listing, a page of the usual size holds other items.
    void passed_page(bool was_last)
    {
        if (size < page_size && (--left == 0 || was_last))
            back_to_usual_pages();
    }

    void back_to_usual_pages()
    {
        size = page_size;
        left = 0;
    }
};

Outlook::Outlook(oauth::OAuthSession session, SourceId id, std::string_view address, std::size_t largest)
    : connectors::MailSource{id},
      session_{std::move(session)},
      client_{session_.provider().name, session_.network(), largest}
{
    if (text::contains(address, "@"))
        owner_.addresses.push_back(text::lower(address));
    owner_.server = message::server_named("Microsoft");
}

template <class Record>
connectors::SourceResult<std::optional<Record>> Outlook::get(const std::string& address, const std::stop_token& stop,
                                                             std::size_t size)
{
    // Links come from answers and from the cursor, and the token goes wherever they point.
    if (!address.starts_with(session_.provider().api_url + "/"))
        return fail(connectors::SourceError::failed("Outlook sent an unexpected address."));
    const auto token = TRY(session_.access_token(stop));
    return client_.get_json<Record>(address, token, stop, {{"Prefer", fmt::format("odata.maxpagesize={}", size)}});
}

connectors::SourceResult<oauth::Account> Outlook::find_account(oauth::OAuthSession session, const std::stop_token& stop)
{
    Outlook source{std::move(session), 0};
    const auto address = source.api_url("/me/messages", {{"$top", sample_size}, {"$select", "toRecipients"}});
    const auto listing = TRY(source.get<Json>(address, stop, page_size));
    if (!listing)
        return fail(no_mailbox());
    return outlook::mailbox_address(*listing);
}

connectors::SourceResult<connectors::Batch> Outlook::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                                const std::stop_token& stop)
{
    auto place = connectors::read_place<Place>(cursor);
    if (!place)
        place = TRY(first_run(reach, stop));
    if (const auto search = place->search)
        return read_search(*search, std::move(*place), stop);
    return read_delta(std::move(*place), stop);
}

connectors::SourceResult<Outlook::Place> Outlook::first_run(Reach reach, const std::stop_token& stop)
{
    const UtcMoment now = std::chrono::floor<std::chrono::seconds>(session_.network().clock.utc_now());
    auto delta = TRY(start_watching(now, stop));
    const url::Pairs search = {
        {"$search", search_expression(now, reach)},
        {"$select", outlook::item_members},
        {"$top", std::to_string(page_size)},
    };
    return Place{std::move(delta), api_url("/me/messages", search)};
}

connectors::SourceResult<std::string> Outlook::start_watching(UtcMoment now, const std::stop_token& stop)
{
    const url::Pairs query = {
        {"$select", outlook::item_members},
        {"changeType", "created"},
        {"$filter", "receivedDateTime ge " + iso::format(now)},
    };
    for (auto address = api_url("/me/mailFolders/inbox/messages/delta", query);;) {
        const auto page = TRY(get<Page>(address, stop, page_size));
        if (!page)
            return fail(no_mailbox());
        if (page->delta_link)
            return *page->delta_link;
        if (!page->next_link)
            return fail(connectors::SourceError::failed("Outlook didn't say where to continue."));
        address = *page->next_link;
    }
}

connectors::SourceResult<connectors::Batch> Outlook::read_search(const std::string& link, Place place,
                                                                 const std::stop_token& stop)
{
    const auto page = TRY(read_page(link, place, stop)).value_or(Page{});
    place.search = page.next_link;
    return batch_of(page, place);
}

connectors::SourceResult<connectors::Batch> Outlook::read_delta(Place place, const std::stop_token& stop)
{
    const auto page = TRY(read_page(place.delta, place, stop));
    if (!page) // The link has expired. Without a cursor, the next fetch is a first run.
        return connectors::Batch{.more = true};
    place.delta = page->next_link.value_or(page->delta_link.value_or(place.delta));
    return batch_of(*page, place);
}

connectors::SourceResult<std::optional<Page>> Outlook::read_page(const std::string& link, Place& place,
                                                                 const std::stop_token& stop)
{
    const auto address = with_page_size(link, place.size);
    auto page = get<Page>(address, stop, place.size);
    if (!page && page.error() == client_.too_large()) {
        // Graph would send this page the same way every time. The item that makes it too large is one of
        // its items, and pages of one item each read those before it whole.
        if (place.size > 1) {
            auto error = std::move(page.error());
            error.cursor = Place{place.delta, place.search, 1, place.size}.serialize();
            return fail(std::move(error));
        }
        // That item alone is too large, but its headers still tell what it is about.
        page = headers_only(address, stop);
        if (page && *page)
            place.back_to_usual_pages();
    }
    if (page) {
        const auto& read = *page;
        place.passed_page(!read || !read->next_link);
    }
    return page;
}

connectors::SourceResult<std::optional<Page>> Outlook::headers_only(const std::string& address,
                                                                    const std::stop_token& stop)
{
    auto page = TRY(get<Page>(url::with_pair(address, "$select", outlook::header_members), stop, 1));
    if (!page)
        return std::nullopt;
    for (Item& item : page->value)
        item.body = item.body.value_or(outlook::Body{.content_type = "text", .content = {}});
    // A link that names the members it asks for would go on without the bodies.
    if (const auto& next = page->next_link)
        page->next_link = replacing(*next, "$select", outlook::item_members);
    return page;
}

connectors::Batch Outlook::batch_of(const Page& page, const Place& next) const
{
    const auto now = session_.network().clock.utc_now();
    connectors::Batch batch{.cursor = next.serialize(), .more = page.next_link.has_value()};
    for (const Item& item : page.value)
        if (auto mail = message_of(item, now, owner_))
            batch.messages.push_back(std::move(*mail));
    return batch;
}

std::string Outlook::api_url(std::string_view path, const url::Pairs& query) const
{
    // Graph would take a "+" for a plus sign.
    return fmt::format("{}{}?{}", session_.provider().api_url, path, text::replace_all(url::form(query), "+", "%20"));
}

} // namespace keldora::outlook
