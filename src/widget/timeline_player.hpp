#pragma once

#include "widget/provider.hpp"

#include <functional>
#include <thread>

namespace keldora::widget {

/// Shows each entry of a timeline when the wall clock reaches it, and asks for a new one after the last.
class TimelinePlayer {
public:
    /// `show` is called on a thread of the player's own.
    TimelinePlayer(const Clock& clock, const Provider& provider, std::function<void(const Entry&)> show)
        : clock_{clock}, provider_{provider}, show_{std::move(show)}
    {}

    /// Starts, or starts over, with a new timeline.
    void reload();

private:
    void play(const std::stop_token& stop) const;

    const Clock& clock_;
    const Provider& provider_;
    std::function<void(const Entry&)> show_;
    std::jthread thread_;
};

} // namespace keldora::widget
