/*
 * Keeps three queues of ids that wait for an answer, and tells the window about every change. The
 * `show_` methods add to a queue, the page's `island_fit` command takes ids away through `close`,
 * and each then calls `changed` with all that is left. One mutex guards the queues and is still
 * held during that call, which keeps the payloads in order. A step of `changed` must therefore not
 * call back into the island on the same thread, not even `payload`, as the mutex can't be locked
 * twice.
 */
#include "app/island/island.hpp"

#include "app/app.hpp"

#include <algorithm>

namespace keldora::app {
namespace {

/// Stands for the sample that the page shows during onboarding.
constexpr TrialId sample = 0;

using Queue = std::vector<std::int64_t>;

// Keeps the order of arrival and skips ids that already wait: {3, 5} with {5, 7} added becomes {3,
// 5, 7}.
void enqueue(Queue& queue, std::span<const std::int64_t> ids)
{
    for (const auto id : ids)
        if (std::ranges::find(queue, id) == queue.end())
            queue.push_back(id);
}

void dequeue(Queue& queue, const Queue& ids)
{
    for (const auto id : ids)
        std::erase(queue, id);
}

// Gives the whole queue of the first kind that has ids, with the other two empty. With due {},
// found {9} and offers {2}, the result holds found {9} alone.
IslandPayload first_card(const IslandPayload& queues)
{
    if (!queues.due.empty())
        return {.due = queues.due};
    return queues.found.empty() ? IslandPayload{.offers = queues.offers} : IslandPayload{.found = queues.found};
}

struct CardSize {
    placement::Size size;

    static Result<CardSize> deserialize(const Json& json)
    {
        const auto lengths = TRY(json::as<std::vector<double>>(json));
        if (lengths.size() != 2)
            return fail("invalid length {}, expected a width and a height", lengths.size());
        return CardSize{placement::island_size(lengths[0], lengths[1])};
    }
};

} // namespace

Result<IslandPayload> IslandPayload::deserialize(const Json& json)
{
    IslandPayload payload;
    TRY(json::read(json, "due", payload.due));
    TRY(json::read(json, "found", payload.found));
    TRY(json::read(json, "offers", payload.offers));
    return payload;
}

void to_json(Json& json, const IslandPayload& payload)
{
    json = {{"due", payload.due}, {"found", payload.found}, {"offers", payload.offers}};
}

Island::Island(App& app) : app_{app}
{
    app.commands.add("island_about", {}, [this] { return payload(); });
    app.commands.add("island_try", {}, [this] { preview(); });
    // A call with a size only reports the measured card, and its `done` is then ignored. A call
    // without one closes the card.
    app.commands.add("island_fit", {"size", "done"},
                     [this](const std::optional<CardSize>& card, const std::optional<IslandPayload>& done) {
                         if (card)
                             fitted(card->size);
                         else
                             close(done);
                     });

    if (app.flags.demo && (app.flags.island || app.flags.found))
        app.on.started.add([this] { open_at_start(); });
}

void Island::show_due(std::span<const Notice> notices)
{
    const std::scoped_lock lock{mutex_};
    for (const Notice& notice : notices) {
        // A real reminder takes the place of the sample. Being inside the loop, this leaves the
        // sample alone when there are no notices.
        std::erase(queues_.due, sample);
        enqueue(queues_.due, notice.trials);
    }
    changed(queues_);
}

void Island::show_found(std::span<const TrialId> trials)
{
    const std::scoped_lock lock{mutex_};
    enqueue(queues_.found, trials);
    changed(queues_);
}

void Island::show_offers(std::span<const engine::OfferId> offers)
{
    const std::scoped_lock lock{mutex_};
    enqueue(queues_.offers, offers);
    changed(queues_);
}

IslandPayload Island::payload() const
{
    const std::scoped_lock lock{mutex_};
    return queues_;
}

void Island::preview()
{
    const std::scoped_lock lock{mutex_};
    // The sample is added only when no reminder is due; otherwise those that wait are simply
    // announced again.
    if (queues_.due.empty())
        queues_.due.push_back(sample);
    changed(queues_);
}

void Island::open_at_start()
{
    const auto state = app_.engine.ui_state();
    const TrialView* next =
        state ? view::next_to_end(state->trials, std::numeric_limits<std::int64_t>::min()) : nullptr;
    if (!next)
        return;

    // Locked only now, so that the engine is not asked for its state while the queues are held.
    const std::scoped_lock lock{mutex_};
    (app_.flags.found ? queues_.found : queues_.due).push_back(next->trial->id);
    changed(queues_);
}

/// Only the page knows which card it showed: it passes over ids that have been answered elsewhere, and
/// has not seen a reminder that came due while its call was on the way.
void Island::close(const std::optional<IslandPayload>& done)
{
    const std::scoped_lock lock{mutex_};
    // Nothing waits, so there is no window either: a late call closes nothing.
    if (queues_.empty())
        return;
    // Without a list from the page, the whole first card counts as answered. With due {4} and
    // found {9}, 4 goes and `changed` gets found {9}, so the next card follows; once all three are
    // empty, the payload is empty too.
    const IslandPayload gone = done.value_or(first_card(queues_));
    dequeue(queues_.due, gone.due);
    dequeue(queues_.found, gone.found);
    dequeue(queues_.offers, gone.offers);
    changed(queues_);
}

} // namespace keldora::app
