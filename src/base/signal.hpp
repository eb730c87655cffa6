#pragma once

#include "base/clock.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace keldora::base {

/// Wakes one loop. A notification while the loop is busy is kept, and several count as one.
class Signal {
public:
    void notify();

    /// Each wait is true when it took a notification, and false when time ran out or it was stopped.
    bool wait(std::stop_token stop);
    bool wait_for(const Clock& clock, Duration duration, std::stop_token stop);
    bool wait_until(const Clock& clock, UtcMoment instant, std::stop_token stop);

private:
    bool wait_during(const std::function<void(std::stop_token)>& sleep, const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::stop_source sleeper_{std::nostopstate};
    bool notified_ = false;
};

} // namespace keldora::base
