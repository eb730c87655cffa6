#pragma once

/// Microsoft Graph's pages of messages, as far as Keldora reads them.

#include "base/calendar.hpp"
#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keldora::outlook {

/// The members of an `Item`, as "$select" asks for them. Graph sends the headers only to those who ask.
inline constexpr auto item_members = "id,internetMessageId,subject,from,toRecipients,ccRecipients,receivedDateTime,"
                                     "body,isDraft,internetMessageHeaders";
/// The same but the body, for an item too large to read whole.
inline constexpr auto header_members = "id,internetMessageId,subject,from,toRecipients,ccRecipients,receivedDateTime,"
                                       "isDraft,internetMessageHeaders";

struct Address {
    std::string name;
    std::string address;

    [[nodiscard]] static Result<Address> deserialize(const Json& json);
};

struct Person {
    Address email_address;

    [[nodiscard]] static Result<Person> deserialize(const Json& json);
};

/// One of the headers that the message came with.
struct Header {
    std::string name;
    std::string value;

    [[nodiscard]] static Result<Header> deserialize(const Json& json);
};

struct Body {
    std::string content_type; ///< "html" or "text".
    std::string content;

    [[nodiscard]] static Result<Body> deserialize(const Json& json);
};

/// One message.
struct Item {
    std::string id;
    std::optional<std::string> internet_message_id;
    std::optional<std::string> subject;
    std::optional<Person> from;
    std::vector<Person> to_recipients;
    std::vector<Person> cc_recipients;
    std::vector<Header> internet_message_headers; ///< In their order, the last server's first.
    std::optional<UtcMoment> received_date_time;
    std::optional<Body> body;
    bool is_draft = false;

    [[nodiscard]] static Result<Item> deserialize(const Json& json);
};

struct Page {
    std::vector<Item> value;
    std::optional<std::string> next_link;  ///< There is more right now.
    std::optional<std::string> delta_link; ///< Where to ask later for what has arrived since.

    [[nodiscard]] static Result<Page> deserialize(const Json& json);
};

} // namespace keldora::outlook
