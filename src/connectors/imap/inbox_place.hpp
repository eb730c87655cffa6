#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "connectors/imap/inbox_inventory.hpp"
#include "connectors/imap/response.hpp"
#include "connectors/message/learning.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace keldora::imap {

inline constexpr std::size_t batch_size = 50;

/// The UIDs of the next batch.
struct Taken {
    std::vector<Uid> uids; ///< Ascending.
    bool held = false;     ///< They stand for messages that the inventory holds, which now count as read.
};

/// How far an inbox has been read: the cursor of an IMAP source.
struct Place {
    std::uint32_t validity = 0;
    Uid uid = 0;              ///< A message with a higher one is new.
    std::vector<Uid> waiting; ///< Found by a search, and not fetched yet.
    /// Smaller than the usual batch after one has run out of time, until the backlog is worked off.
    std::size_t batch = batch_size;
    /// What the inbox held, by which it is read on when its UIDs change. None in places written before
    /// the inbox could be followed so, until a fetch has described it.
    std::optional<Inventory> inventory;
    /// What the inbox's mail has shown of its server, where no table knows the server by its host.
    std::optional<message::Learning> learned;

    [[nodiscard]] static Result<Place> deserialize(const Json& stored);
    [[nodiscard]] std::string serialize() const;

    /// Removes the first UIDs that wait, as many as a batch takes.
    [[nodiscard]] Taken take_batch();
    /// Takes note of the mail of a batch that the inventory doesn't hold, which is new at the inbox's end.
    void note(const Taken& taken, std::span<const Downloaded> answers);
};

} // namespace keldora::imap
