#include "base/clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace keldora {
namespace {

/// The standard library counts deadlines in nanoseconds, which cannot reach every moment.
constexpr Duration longest_wait = std::chrono::years{100};

template <class Deadline>
bool block_until(Deadline deadline, const std::stop_token& stop)
{
    std::mutex mutex;
    std::unique_lock lock{mutex};
    std::condition_variable_any{}.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
}

} // namespace

Now SystemClock::now() const
{
    return {std::chrono::floor<Duration>(std::chrono::system_clock::now())};
}

bool SystemClock::sleep_for(Duration duration, std::stop_token stop) const
{
    return block_until(std::chrono::steady_clock::now() + std::clamp(duration, Duration{}, longest_wait), stop);
}

bool SystemClock::sleep_until(UtcMoment instant, std::stop_token stop) const
{
    // A system_clock deadline is an absolute CLOCK_REALTIME timer: the kernel fires it when the
    // clock is set past it, and straight after a resume.
    const auto start = utc_now();
    return block_until(std::clamp(instant, start, start + longest_wait), stop);
}

bool FixedClock::sleep_until(UtcMoment instant, std::stop_token stop) const
{
    return sleep_for(instant - instant_, stop);
}

} // namespace keldora
