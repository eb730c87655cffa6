/*
 * Turns an inbox's reading position into JSON and back, and moves it on batch by batch. take_batch
 * cuts the next UIDs from those waiting and marks their inventory entries as read; note then
 * appends what was fetched from beyond the inventory. It needs the Taken of that same batch, whose
 * flag tells whether the entries exist already.
 */
#include "connectors/imap/inbox_place.hpp"

#include "base/json.hpp"
#include "connectors/place.hpp"

#include <algorithm>

namespace keldora::imap {

Result<Place> Place::deserialize(const Json& stored)
{
    const auto json = TRY(connectors::as_object(stored, {"validity", "uid", "waiting", "batch", "held", "server"}));
    Place place;
    TRY(json::read(json, "validity", place.validity));
    TRY(json::read(json, "uid", place.uid));
    TRY(json::read_if_present(json, "waiting", place.waiting));
    TRY(json::read_if_present(json, "batch", place.batch));
    // A stored 0 becomes 1, so that waiting mail still moves on, and 80 becomes 50.
    place.batch = std::clamp<std::size_t>(place.batch, 1, batch_size);
    std::optional<std::string> held;
    TRY(json::read_if_present(json, "held", held));
    if (held) {
        place.inventory = Inventory::decode(*held);
        if (!place.inventory)
            return fail("the inventory can't be read");
    }
    TRY(json::read_if_present(json, "server", place.learned));
    return place;
}

std::string Place::serialize() const
{
    Json json = {{"validity", validity}, {"uid", uid}};
    if (!waiting.empty())
        json["waiting"] = waiting;
    if (batch < batch_size)
        json["batch"] = batch;
    if (inventory)
        json["held"] = inventory->encode();
    if (learned)
        json["server"] = learned->to_json();
    return json::write(json);
}

Taken Place::take_batch()
{
    std::ranges::sort(waiting);
    waiting.erase(std::ranges::unique(waiting).begin(), waiting.end());
    // The UIDs that wait are those of the first messages still to read, as long as there are as many of
    // those; otherwise they are of new mail, behind all that the inventory holds.
    Taken taken{.held = inventory && !waiting.empty() && inventory->pending() >= waiting.size()};
    // The flag is set before this shortens the list: with 60 waiting and 20 pending, the 10 left
    // over would pass for held ones.
    taken.uids = connectors::take_first(waiting, batch);
    if (taken.held)
        for (const auto index : inventory->first_pending(taken.uids.size()))
            inventory->held[index].pending = false;
    // Waiting UIDs can lie below the cursor, as after a first run; it must not fall back, or older
    // mail would count as new.
    if (!taken.uids.empty())
        uid = std::max(uid, taken.uids.back());
    if (waiting.empty())
        batch = batch_size;
    return taken;
}

void Place::note(const Taken& taken, std::span<const Downloaded> answers)
{
    if (!inventory || taken.held)
        return;
    std::vector<const Downloaded*> in_order;
    for (const auto& downloaded : answers)
        in_order.push_back(&downloaded);
    // The inventory keeps the inbox's order, in which UIDs ascend.
    std::ranges::sort(in_order, {}, &Downloaded::uid);
    for (const auto* const downloaded : in_order)
        inventory->held.push_back({Key::of(*downloaded), false});
}

} // namespace keldora::imap
