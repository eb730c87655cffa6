/*
 * Passes one flag from notify() to a waiting loop. wait() sleeps on the condition variable, while
 * the timed waits sleep in the clock through wait_during(), so notify() has to rouse both.
 */
#include "base/signal.hpp"

#include <utility>

namespace keldora::base {

void Signal::notify()
{
    const std::scoped_lock lock{mutex_};
    notified_ = true;
    sleeper_.request_stop();
    changed_.notify_all();
}

bool Signal::wait(std::stop_token stop)
{
    std::unique_lock lock{mutex_};
    changed_.wait(lock, stop, [this] { return notified_; });
    // A stop is tested first, so a stopped wait leaves the notification in place.
    return !stop.stop_requested() && std::exchange(notified_, false);
}

bool Signal::wait_for(const Clock& clock, Duration duration, std::stop_token stop)
{
    return wait_during([&](std::stop_token woken) { clock.sleep_for(duration, std::move(woken)); }, stop);
}

bool Signal::wait_until(const Clock& clock, UtcMoment instant, std::stop_token stop)
{
    return wait_during([&](std::stop_token woken) { clock.sleep_until(instant, std::move(woken)); }, stop);
}

bool Signal::wait_during(const std::function<void(std::stop_token)>& sleep, const std::stop_token& stop)
{
    std::stop_source sleeper;
    const std::stop_callback pass_on{stop, [&sleeper] { sleeper.request_stop(); }};

    std::unique_lock lock{mutex_};
    if (!notified_) {
        // Stored under the lock that found no notification, so a later notify() ends this sleep
        // even before it begins.
        sleeper_ = sleeper;
        lock.unlock();
        sleep(sleeper.get_token());
        lock.lock();
    }
    return !stop.stop_requested() && std::exchange(notified_, false);
}

} // namespace keldora::base
