/*
 * Turns the JSON of Gmail's answers into the plain structs that the mailbox code works with. Each
 * deserialize reads its fields in turn, and TRY returns the first failure, so one bad field deep
 * inside fails the whole answer. Nested records are read through their own deserialize. Fields
 * that Gmail may leave out are read so that their absence is no error.
 */
#include "connectors/gmail/records.hpp"

#include "base/json.hpp"

namespace keldora::gmail {

Result<Profile> Profile::deserialize(const Json& json)
{
    Profile profile;
    TRY(json::read(json, "emailAddress", profile.email_address));
    TRY(json::read(json, "historyId", profile.history_id));
    return profile;
}

Result<Id> Id::deserialize(const Json& json)
{
    Id id;
    TRY(json::read(json, "id", id.id));
    // Absent labels leave the list empty, and the filter for received mail then lets the message
    // through.
    TRY(json::read_if_present(json, "labelIds", id.label_ids));
    return id;
}

Result<List> List::deserialize(const Json& json)
{
    List list;
    // No field here is required, so without this check a value that is no object might pass for an
    // empty page.
    TRY(json::expect_object(json, "List"));
    TRY(json::read_if_present(json, "messages", list.messages));
    // Absent on the last page, which is what ends the loop over the pages.
    TRY(json::read(json, "nextPageToken", list.next_page_token));
    return list;
}

Result<Added> Added::deserialize(const Json& json)
{
    Added added;
    TRY(json::read(json, "message", added.message));
    return added;
}

Result<Change> Change::deserialize(const Json& json)
{
    Change change;
    TRY(json::expect_object(json, "Change"));
    TRY(json::read_if_present(json, "messagesAdded", change.messages_added));
    return change;
}

Result<History> History::deserialize(const Json& json)
{
    History history;
    TRY(json::expect_object(json, "History"));
    TRY(json::read_if_present(json, "history", history.history));
    TRY(json::read(json, "nextPageToken", history.next_page_token));
    // When absent, the reader of the history keeps the position it had.
    TRY(json::read(json, "historyId", history.history_id));
    return history;
}

Result<Header> Header::deserialize(const Json& json)
{
    Header header;
    // Name and value are both required: a single header without one makes the whole message
    // unreadable.
    TRY(json::read(json, "name", header.name));
    TRY(json::read(json, "value", header.value));
    return header;
}

Result<Data> Data::deserialize(const Json& json)
{
    Data data;
    TRY(json::expect_object(json, "Data"));
    TRY(json::read(json, "data", data.data));
    return data;
}

// Recursive through parts: a multipart message becomes a tree, with the text in the data of its
// inner parts.
Result<Part> Part::deserialize(const Json& json)
{
    Part part;
    TRY(json::expect_object(json, "Part"));
    TRY(json::read_if_present(json, "mimeType", part.mime_type));
    TRY(json::read_if_present(json, "filename", part.filename));
    TRY(json::read_if_present(json, "headers", part.headers));
    TRY(json::read_if_present(json, "body", part.body));
    TRY(json::read_if_present(json, "parts", part.parts));
    return part;
}

Result<Message> Message::deserialize(const Json& json)
{
    Message message;
    TRY(json::read(json, "id", message.id));
    TRY(json::read(json, "internalDate", message.internal_date));
    // A message without a payload still parses; message_of then yields no mail for it, and it is
    // passed over without an error.
    TRY(json::read(json, "payload", message.payload));
    return message;
}

} // namespace keldora::gmail
