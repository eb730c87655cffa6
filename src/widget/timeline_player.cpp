#include "widget/timeline_player.hpp"

namespace keldora::widget {

void TimelinePlayer::reload()
{
    // Ended first, or the old timeline could still have the last word.
    thread_ = {};
    thread_ = std::jthread{[this](const std::stop_token& stop) { play(stop); }};
}

void TimelinePlayer::play(const std::stop_token& stop) const
{
    for (;;) {
        for (const Entry& entry : provider_.get_timeline()) {
            if (!clock_.sleep_until(entry.date.instant, stop))
                return;
            show_(entry);
        }
    }
}

} // namespace keldora::widget
