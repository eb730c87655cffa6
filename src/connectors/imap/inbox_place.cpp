#include "connectors/imap/inbox_place.hpp"

#include "base/json.hpp"
#include "connectors/place.hpp"

#include <algorithm>
#include <chrono>

namespace keldora::imap {
namespace {

/// A search by day may reach back almost a day before the mark, and the server's day may lie in
/// another time zone: what was read over that span has to be known, to be left out.
constexpr std::chrono::seconds remembered = std::chrono::days{3};
/// While a backlog waits, everything read of it is remembered. Past this many, the oldest would be read
/// again after a renumbering.
constexpr std::size_t most_remembered = 10'000;

} // namespace

Result<Read> Read::deserialize(const Json& stored)
{
    const auto json = TRY(connectors::as_object(stored, {"arrived", "id"}));
    Read read;
    TRY(json::read(json, "arrived", read.arrived));
    TRY(json::read(json, "id", read.id));
    return read;
}

Result<Place> Place::deserialize(const Json& stored)
{
    const auto json = TRY(connectors::as_object(
        stored, {"validity", "uid", "waiting", "batch", "mark", "last", "read", "window", "server"}));
    Place place;
    TRY(json::read(json, "validity", place.validity));
    TRY(json::read(json, "uid", place.uid));
    TRY(json::read_if_present(json, "waiting", place.waiting));
    TRY(json::read_if_present(json, "batch", place.batch));
    place.batch = std::clamp<std::size_t>(place.batch, 1, batch_size);
    TRY(json::read_if_present(json, "mark", place.mark));
    TRY(json::read_if_present(json, "last", place.last));
    TRY(json::read_if_present(json, "window", place.window));
    TRY(json::read_if_present(json, "read", place.read));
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
    if (mark)
        json["mark"] = *mark;
    if (!last.empty())
        json["last"] = last;
    if (window)
        json["window"] = *window;
    if (!read.empty()) {
        auto& list = json["read"] = Json::array();
        for (const auto& message : read)
            list.push_back({message.arrived, message.id});
    }
    if (learned)
        json["server"] = learned->to_json();
    return json::write(json);
}

void Place::note(const Read& message)
{
    mark = std::max(mark.value_or(message.arrived), message.arrived);
    read.push_back(message);
    // While mail waits, a renumbering finds it again together with what has been read of it, whatever
    // its dates: of a first run's window, or behind the last mail read, where mail moved back goes.
    if (waiting.empty()) {
        // The latest batch stays too, which may stand behind the last mail that has a Message-ID.
        const auto older = read.end() - static_cast<std::ptrdiff_t>(std::min(read.size(), batch_size));
        const auto stale = [&](const Read& old) { return old.arrived < *mark - remembered.count(); };
        read.erase(std::remove_if(read.begin(), older, stale), older);
    }
    if (read.size() > most_remembered)
        read.erase(read.begin(), read.end() - most_remembered);
}

std::vector<Uid> Place::take_batch()
{
    std::ranges::sort(waiting);
    waiting.erase(std::ranges::unique(waiting).begin(), waiting.end());
    auto uids = connectors::take_first(waiting, batch);
    if (!uids.empty())
        uid = std::max(uid, uids.back());
    if (waiting.empty()) {
        batch = batch_size;
        window.reset();
    }
    return uids;
}

} // namespace keldora::imap
