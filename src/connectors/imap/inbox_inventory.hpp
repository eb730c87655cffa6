#pragma once

/// What an inbox held when it was last looked at, told by what stays of a message when the server numbers
/// its mail anew: its place in the inbox's order, its arrival and its size. A backlog of any size is known
/// by it, and a message that has come in anywhere since, whatever its name, number or date.

#include "connectors/imap/response.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::imap {

/// What tells one message from another under any numbering.
struct Key {
    std::int64_t arrived = 0; ///< Its INTERNALDATE, in seconds since 1970.
    std::uint8_t size = 0;    ///< The last byte of its RFC822.SIZE, which sets apart mail of the same second.

    [[nodiscard]] static Key of(const Described& described);
    [[nodiscard]] static Key of(const Downloaded& downloaded);

    bool operator==(const Key&) const = default;
};

struct Held {
    Key key;
    bool pending = false; ///< Still to be read.

    bool operator==(const Held&) const = default;
};

/// The inbox's messages from some place on to its end, in the inbox's order.
struct Inventory {
    std::uint32_t before = 0; ///< Messages ahead of the first one held.
    std::vector<Held> held;

    [[nodiscard]] static std::optional<Inventory> decode(std::string_view text);
    [[nodiscard]] std::string encode() const;

    /// The place in the inbox, counted from 1, of the last message held.
    [[nodiscard]] std::uint32_t end() const { return before + static_cast<std::uint32_t>(held.size()); }
    [[nodiscard]] std::size_t pending() const;
    /// The indices of the first `count` messages still to be read.
    [[nodiscard]] std::vector<std::size_t> first_pending(std::size_t count) const;

    /// Forgets the first messages that have been read, as long as more than `most` are held; never one that
    /// is still to be read, nor the last.
    void keep_at_most(std::size_t most);

    bool operator==(const Inventory&) const = default;
};

/// What the inbox holds now, described from some place on to its end, set against what it held: what is
/// still there keeps what was known of it, and what has come in since is to be read. None when nothing held
/// is found again, which says that the server doesn't keep its messages' arrivals.
[[nodiscard]] std::optional<Inventory> held_again(const Inventory& inventory, std::span<const Described> described);

} // namespace keldora::imap
