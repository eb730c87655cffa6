#pragma once

/// The answers of Gmail's REST interface, as far as Keldora reads them.

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keldora::gmail {

struct Profile {
    std::string email_address;
    std::string history_id; ///< Where the mailbox's history stands. Only ever sent back.

    [[nodiscard]] static Result<Profile> deserialize(const Json& json);
};

/// Names one message.
struct Id {
    std::string id;
    std::vector<std::string> label_ids;

    [[nodiscard]] static Result<Id> deserialize(const Json& json);
};

/// A page of a search.
struct List {
    std::vector<Id> messages;
    std::optional<std::string> next_page_token;

    [[nodiscard]] static Result<List> deserialize(const Json& json);
};

struct Added {
    Id message;

    [[nodiscard]] static Result<Added> deserialize(const Json& json);
};

struct Change {
    std::vector<Added> messages_added;

    [[nodiscard]] static Result<Change> deserialize(const Json& json);
};

/// A page of the mailbox's history.
struct History {
    std::vector<Change> history;
    std::optional<std::string> next_page_token;
    std::optional<std::string> history_id; ///< The position after these changes.

    [[nodiscard]] static Result<History> deserialize(const Json& json);
};

struct Header {
    std::string name;
    std::string value;

    [[nodiscard]] static Result<Header> deserialize(const Json& json);
};

struct Data {
    std::optional<std::string> data; ///< In base64url.

    [[nodiscard]] static Result<Data> deserialize(const Json& json);
};

/// One MIME part.
struct Part {
    std::string mime_type;
    std::string filename; ///< Empty unless it is an attachment.
    std::vector<Header> headers;
    Data body;
    std::vector<Part> parts;

    [[nodiscard]] static Result<Part> deserialize(const Json& json);
};

struct Message {
    std::string id;
    std::optional<std::string> internal_date; ///< Milliseconds since 1970.
    std::optional<Part> payload;

    [[nodiscard]] static Result<Message> deserialize(const Json& json);
};

} // namespace keldora::gmail
