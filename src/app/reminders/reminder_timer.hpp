#pragma once

#include "base/signal.hpp"
#include "core/reminders.hpp"

#include <mutex>
#include <optional>
#include <vector>

namespace keldora::app {

class App;
class Island;

/// Notices that a reminder's moment has come: puts it on the island, and has the next ones planned.
class ReminderTimer {
public:
    /// The reminders that are still to come, as of one reading of the clock and the settings.
    struct Outlook {
        ReminderPlan plan;
        bool on_island = false;
    };

    ReminderTimer(App& app, Island& island);

    /// Delivers what is due and plans anew. Every reminder is either delivered or in the outlook.
    Result<Outlook> deliver_due();

private:
    void run(const std::stop_token& stop);
    [[nodiscard]] std::optional<UtcMoment> next_moment();
    [[nodiscard]] std::vector<Notice> take_due(Now now);
    void show(std::span<const Notice> due);

    App& app_;
    Island& island_;
    base::Signal replanned_;

    std::mutex mutex_; ///< Held for a whole delivery, so that two cannot show one notice.
    std::optional<std::vector<Notice>> plan_;
    bool planned_for_island_ = false;
};

} // namespace keldora::app
