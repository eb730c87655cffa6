#include "connectors/outlook/outlook.hpp"

#include "base/text.hpp"
#include "connectors/message/body.hpp"
#include "connectors/outlook/account.hpp"
#include "connectors/place.hpp"
#include "connectors/search_terms/search_terms.hpp"

#include <fmt/format.h>

namespace keldora {
namespace {

using outlook::Item;
using outlook::Page;

constexpr auto page_size = "50";
constexpr auto sample_size = "25";

SourceError no_mailbox()
{
    return SourceError::failed("This Microsoft account has no mailbox.");
}

/// Graph takes the whole expression as one quoted phrase.
std::string search_expression(UtcMoment now, bool deep)
{
    const Day since = day_of(utc_wall_clock(now)) - connectors::look_back(deep);
    return fmt::format(R"x("received>={} AND (\"{}\")")x", iso::format(since),
                       fmt::join(connectors::search_terms(deep), R"(\" OR \")"));
}

std::string id_of(const Item& item)
{
    const std::string id{text::strip(item.internet_message_id.value_or(""), "<>")};
    return id.empty() ? "outlook:" + item.id : id;
}

std::optional<MailMessage> message_of(const Item& item, UtcMoment now)
{
    if (!item.from || !item.body || item.is_draft)
        return std::nullopt;
    auto body = text::equal_ignoring_ascii_case(item.body->content_type, "html")
                    ? message::html_to_text(item.body->content)
                    : message::Body{.text = message::cut_text(item.body->content)};
    MailMessage mail{
        .id = id_of(item),
        .from_name = item.from->email_address.name,
        .from_address = text::lower(item.from->email_address.address),
        .subject = item.subject.value_or(""),
        .text = std::move(body.text),
        .links = std::move(body.links),
        .received = item.received_date_time.value_or(now),
    };
    if (!item.to_recipients.empty())
        mail.to = text::lower(item.to_recipients.front().email_address.address);
    return mail;
}

} // namespace

struct Outlook::Place {
    std::string delta;                 ///< The link that tells what has arrived in the inbox.
    std::optional<std::string> search; ///< The next page of the first run's search, while that lasts.

    static Result<Place> deserialize(const Json& stored)
    {
        const auto json = TRY(connectors::as_object(stored, {"delta", "search"}));
        Place place;
        TRY(json::read(json, "delta", place.delta));
        TRY(json::read(json, "search", place.search));
        return place;
    }

    [[nodiscard]] std::string serialize() const
    {
        Json json = {{"delta", delta}};
        if (search)
            json["search"] = *search;
        return json::write(json);
    }
};

Outlook::Outlook(OAuthSession session, SourceId id)
    : MailSource{id},
      session_{std::move(session)},
      client_{
          session_.provider().name, session_.network(), {{"Prefer", fmt::format("odata.maxpagesize={}", page_size)}}}
{}

template <class Record>
SourceResult<std::optional<Record>> Outlook::get(const std::string& address, const std::stop_token& stop)
{
    // Links come from answers and from the cursor, and the token goes wherever they point.
    if (!address.starts_with(session_.provider().api_url + "/"))
        return fail(SourceError::failed("Outlook sent an unexpected address."));
    const auto token = TRY(session_.access_token(stop));
    return client_.get_json<Record>(address, token, stop);
}

SourceResult<oauth::Account> Outlook::find_account(OAuthSession session, const std::stop_token& stop)
{
    Outlook source{std::move(session), 0};
    const auto address = source.api_url("/me/messages", {{"$top", sample_size}, {"$select", "toRecipients"}});
    const auto listing = TRY(source.get<Json>(address, stop));
    if (!listing)
        return fail(no_mailbox());
    return outlook::mailbox_address(*listing);
}

SourceResult<Batch> Outlook::read_batch(const Cursor& cursor, bool deep, const std::stop_token& stop)
{
    auto place = connectors::read_place<Place>(cursor);
    if (!place)
        place = TRY(first_run(deep, stop));
    return place->search ? read_search(std::move(*place), stop) : read_delta(std::move(*place), stop);
}

SourceResult<Outlook::Place> Outlook::first_run(bool deep, const std::stop_token& stop)
{
    const UtcMoment now = std::chrono::floor<std::chrono::seconds>(session_.network().clock.utc_now());
    auto delta = TRY(start_watching(now, stop));
    const url::Pairs search = {
        {"$search", search_expression(now, deep)},
        {"$select", outlook::item_members},
        {"$top", page_size},
    };
    return Place{std::move(delta), api_url("/me/messages", search)};
}

SourceResult<std::string> Outlook::start_watching(UtcMoment now, const std::stop_token& stop)
{
    const url::Pairs query = {
        {"$select", outlook::item_members},
        {"changeType", "created"},
        {"$filter", "receivedDateTime ge " + iso::format(now)},
    };
    for (auto address = api_url("/me/mailFolders/inbox/messages/delta", query);;) {
        const auto page = TRY(get<Page>(address, stop));
        if (!page)
            return fail(no_mailbox());
        if (page->delta_link)
            return *page->delta_link;
        if (!page->next_link)
            return fail(SourceError::failed("Outlook didn't say where to continue."));
        address = *page->next_link;
    }
}

SourceResult<Batch> Outlook::read_search(Place place, const std::stop_token& stop)
{
    const auto page = TRY(get<Page>(*place.search, stop)).value_or(Page{});
    place.search = page.next_link;
    return batch_of(page, place);
}

SourceResult<Batch> Outlook::read_delta(Place place, const std::stop_token& stop)
{
    const auto page = TRY(get<Page>(place.delta, stop));
    if (!page) // The link has expired. Without a cursor, the next fetch is a first run.
        return Batch{.more = true};
    place.delta = page->next_link.value_or(page->delta_link.value_or(place.delta));
    return batch_of(*page, place);
}

Batch Outlook::batch_of(const Page& page, const Place& next) const
{
    const auto now = session_.network().clock.utc_now();
    Batch batch{.cursor = next.serialize(), .more = page.next_link.has_value()};
    for (const Item& item : page.value)
        if (auto mail = message_of(item, now))
            batch.messages.push_back(std::move(*mail));
    return batch;
}

std::string Outlook::api_url(std::string_view path, const url::Pairs& query) const
{
    // Graph would take a "+" for a plus sign.
    return fmt::format("{}{}?{}", session_.provider().api_url, path, text::replace_all(url::form(query), "+", "%20"));
}

} // namespace keldora
