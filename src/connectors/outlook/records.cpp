#include "connectors/outlook/records.hpp"

#include "base/json.hpp"

namespace keldora::outlook {

Result<Address> Address::deserialize(const Json& json)
{
    Address address;
    TRY(json::expect_object(json, "Address"));
    TRY(json::read_if_present(json, "name", address.name));
    TRY(json::read_if_present(json, "address", address.address));
    return address;
}

Result<Person> Person::deserialize(const Json& json)
{
    Person person;
    TRY(json::read(json, "emailAddress", person.email_address));
    return person;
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
    TRY(json::read_if_present(json, "toRecipients", item.to_recipients));
    TRY(json::read(json, "receivedDateTime", item.received_date_time));
    TRY(json::read(json, "body", item.body));
    TRY(json::read_if_present(json, "isDraft", item.is_draft));
    return item;
}

Result<Page> Page::deserialize(const Json& json)
{
    Page page;
    TRY(json::expect_object(json, "Page"));
    TRY(json::read_if_present(json, "value", page.value));
    TRY(json::read(json, "@odata.nextLink", page.next_link));
    TRY(json::read(json, "@odata.deltaLink", page.delta_link));
    return page;
}

} // namespace keldora::outlook
