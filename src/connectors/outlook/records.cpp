#include "connectors/outlook/records.hpp"

#include "base/json.hpp"

namespace keldora::outlook {
namespace {

/// Graph writes null for what a message lacks, and that is no reason to refuse the whole page.
template <class T>
Result<> read_unless_null(const Json& json, std::string_view key, T& target)
{
    return json::member(json, key).is_null() ? Result<>{} : json::read(json, key, target);
}

/// An item that doesn't read as a whole: what of it can be read, so that one odd message neither holds
/// up the page nor goes unseen. None without an id, which nothing could be told by.
std::optional<Item> readable_part(const Json& json)
{
    Item item;
    if (!json.is_object() || !json::read(json, "id", item.id))
        return std::nullopt;
    std::ignore = json::read(json, "internetMessageId", item.internet_message_id);
    std::ignore = json::read(json, "subject", item.subject);
    std::ignore = json::read(json, "from", item.from);
    std::ignore = read_unless_null(json, "toRecipients", item.to_recipients);
    std::ignore = read_unless_null(json, "ccRecipients", item.cc_recipients);
    std::ignore = read_unless_null(json, "internetMessageHeaders", item.internet_message_headers);
    std::ignore = json::read(json, "receivedDateTime", item.received_date_time);
    if (!json::read(json, "body", item.body))
        item.body = Body{.content_type = "text", .content = {}};
    std::ignore = read_unless_null(json, "isDraft", item.is_draft);
    return item;
}

} // namespace

Result<Address> Address::deserialize(const Json& json)
{
    Address address;
    TRY(json::expect_object(json, "Address"));
    TRY(read_unless_null(json, "name", address.name));
    TRY(read_unless_null(json, "address", address.address));
    return address;
}

Result<Person> Person::deserialize(const Json& json)
{
    Person person;
    TRY(json::read(json, "emailAddress", person.email_address));
    return person;
}

Result<Header> Header::deserialize(const Json& json)
{
    Header header;
    TRY(json::read(json, "name", header.name));
    TRY(json::read(json, "value", header.value));
    return header;
}

Result<Body> Body::deserialize(const Json& json)
{
    Body body;
    TRY(json::read(json, "contentType", body.content_type));
    TRY(json::read(json, "content", body.content));
    return body;
}

Result<Item> Item::deserialize(const Json& json)
{
    Item item;
    TRY(json::read(json, "id", item.id));
    TRY(json::read(json, "internetMessageId", item.internet_message_id));
    TRY(json::read(json, "subject", item.subject));
    TRY(json::read(json, "from", item.from));
    TRY(read_unless_null(json, "toRecipients", item.to_recipients));
    TRY(read_unless_null(json, "ccRecipients", item.cc_recipients));
    TRY(read_unless_null(json, "internetMessageHeaders", item.internet_message_headers));
    TRY(json::read(json, "receivedDateTime", item.received_date_time));
    TRY(json::read(json, "body", item.body));
    TRY(read_unless_null(json, "isDraft", item.is_draft));
    return item;
}

Result<Page> Page::deserialize(const Json& json)
{
    Page page;
    TRY(json::expect_object(json, "Page"));
    std::vector<Json> items;
    TRY(read_unless_null(json, "value", items));
    for (const Json& element : items) {
        auto item = json::as<Item>(element);
        if (item)
            page.value.push_back(std::move(*item));
        else if (auto part = readable_part(element))
            page.value.push_back(std::move(*part));
    }
    TRY(json::read(json, "@odata.nextLink", page.next_link));
    TRY(json::read(json, "@odata.deltaLink", page.delta_link));
    return page;
}

} // namespace keldora::outlook
