#pragma once

/// What an IMAP server says (RFC 3501), as far as reading an inbox needs it. Nothing here knows of
/// sockets, and whatever the bytes are, time is linear and memory bounded.

#include "base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keldora::imap {

using Uid = std::uint32_t;

/// How much of each message is asked for, and all that is kept of a longer one.
inline constexpr std::size_t most_message_bytes = 131'072;

/// The end of a command or, with the tag "*", a remark.
struct Status {
    enum class Word { ok, no, bad, other };

    std::string tag;
    Word word = Word::other;
    std::string text; ///< Its response code included.

    /// The number in a response code such as "[UIDNEXT 12]".
    [[nodiscard]] std::optional<std::uint32_t> code(std::string_view name) const;

    bool operator==(const Status&) const = default;
};

/// The answer to a search.
struct Found {
    std::vector<Uid> uids;

    bool operator==(const Found&) const = default;
};

/// What a FETCH has told of one message.
struct Fetched {
    std::optional<Uid> uid;
    std::optional<std::string> internal_date;
    std::optional<std::string> text;     ///< The message, or as much of it as was asked for.
    std::optional<std::string> headers;  ///< Those asked for by themselves.
    std::optional<std::uint32_t> number; ///< Its place in the inbox's order, counted from 1.
    std::optional<std::uint32_t> size;   ///< Its RFC822.SIZE.

    bool operator==(const Fetched&) const = default;
};

/// A message whose FETCH has told its UID, arrival and place, which a server may leave out of any answer.
struct Described {
    Uid uid = 0;
    std::string internal_date;
    std::uint32_t number = 0; ///< Its place in the inbox's order, counted from 1.
    std::optional<std::uint32_t> size;

    bool operator==(const Described&) const = default;
};

/// A message whose FETCH has brought its UID and its text.
struct Downloaded {
    Uid uid = 0;
    std::string text; ///< The message, or as much of it as was asked for.
    std::optional<std::string> internal_date;
    std::optional<std::uint32_t> size;

    bool operator==(const Downloaded&) const = default;
};

/// How many messages the mailbox holds.
struct Exists {
    std::uint32_t count = 0;

    bool operator==(const Exists&) const = default;
};

/// Anything else is `std::monostate`.
using Response = std::variant<std::monostate, Status, Found, Fetched, Exists>;

/// Cuts all that a server sends over one connection into responses.
class ResponseReader {
public:
    /// Waits for more bytes. Gives none at the end.
    using Receive = std::function<Result<std::string>()>;

    /// After an error nothing more can be read.
    [[nodiscard]] Result<Response> next(const Receive& receive);

private:
    [[nodiscard]] Result<std::string> read_line(const Receive& receive);
    [[nodiscard]] Result<std::string> read_literal(std::size_t size, const Receive& receive);
    /// The bytes that have arrived and are not read yet: at least one.
    [[nodiscard]] Result<std::string_view> unread(const Receive& receive);
    [[nodiscard]] Result<> keep(std::string_view bytes, std::string& target);

    std::string buffer_;
    std::size_t offset_ = 0;
    /// What may still be kept. A batch of messages takes 7 MB, a search that finds a million 8 MB.
    std::size_t allowance_ = std::size_t{32} << 20;
};

} // namespace keldora::imap
