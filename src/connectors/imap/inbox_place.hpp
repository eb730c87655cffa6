#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "connectors/imap/response.hpp"
#include "connectors/message/learning.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keldora::imap {

inline constexpr std::size_t batch_size = 50;

/// A message that has been read, kept for as long as a renumbered inbox could show it as new.
struct Read {
    std::int64_t arrived = 0; ///< Its INTERNALDATE, in seconds since 1970.
    std::string id;           ///< The digest of its id.

    [[nodiscard]] static Result<Read> deserialize(const Json& stored);
};

/// How far an inbox has been read: the cursor of an IMAP source.
struct Place {
    std::uint32_t validity = 0;
    Uid uid = 0;              ///< A message with a higher one is new.
    std::vector<Uid> waiting; ///< Found by a search, and not fetched yet.
    /// Smaller than the usual batch after one has run out of time, until the backlog is worked off.
    std::size_t batch = batch_size;
    /// In seconds since 1970: mail that arrived before has all been seen to. None in places written
    /// before the inbox could be followed through a renumbering.
    std::optional<std::int64_t> mark;
    /// The Message-ID of the last mail in the inbox's order that has been accounted for and has one.
    std::string last;
    /// While the backlog of a first run is still waiting, the day from which it searched, as IMAP writes it.
    std::optional<std::string> window;
    /// What has been read since shortly before `mark`, and all that has been read of a backlog that waits.
    std::vector<Read> read;
    /// What the inbox's mail has shown of its server, where no table knows the server by its host.
    std::optional<message::Learning> learned;

    [[nodiscard]] static Result<Place> deserialize(const Json& stored);
    [[nodiscard]] std::string serialize() const;

    /// Takes note of a message read, and forgets those that a renumbering could no longer show as new.
    void note(const Read& message);
    /// Removes the first UIDs that wait, as many as a batch takes, and gives them in ascending order.
    [[nodiscard]] std::vector<Uid> take_batch();
};

} // namespace keldora::imap
