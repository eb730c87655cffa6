/*
 * Keeps a wall clock and a separate count of elapsed time, both moved only by calls, and lets
 * threads sleep against either. Sleepers wait on `changed_` under `mutex_`, and each change wakes
 * them all to check their own condition again. They also enter themselves in `sleepers_`, from
 * which `await_sleepers` learns that a test may move the clock.
 */
#include "support/manual_clock.hpp"

#include <algorithm>
#include <stdexcept>

namespace keldora::test {

Now ManualClock::now() const
{
    const std::scoped_lock lock{mutex_};
    return now_;
}

bool ManualClock::sleep_for(Duration duration, std::stop_token stop) const
{
    std::unique_lock lock{mutex_};
    // The end is fixed on entry: at 5 s elapsed, a pause of 10 s ends at 15 s, whatever `jump_to`
    // does.
    return sleep(lock, [this, end = elapsed_ + duration] { return elapsed_ >= end; }, stop);
}

bool ManualClock::sleep_until(UtcMoment instant, std::stop_token stop) const
{
    std::unique_lock lock{mutex_};
    return sleep(lock, [this, instant] { return now_.instant >= instant; }, stop);
}

bool ManualClock::sleep(std::unique_lock<std::mutex>& lock, std::function<bool()> is_over,
                        const std::stop_token& stop) const
{
    // The entry refers to this call's arguments, so it must be gone before the return. In a list,
    // its iterator stays valid while other sleepers come and go.
    const auto sleeper = sleepers_.insert(sleepers_.end(), [&] { return is_over() || stop.stop_requested(); });
    // Wakes `await_sleepers`, which waits on the same condition.
    changed_.notify_all();
    changed_.wait(lock, stop, is_over);
    sleepers_.erase(sleeper);
    return !stop.stop_requested();
}

void ManualClock::advance(Duration duration)
{
    const std::scoped_lock lock{mutex_};
    now_.instant += duration;
    elapsed_ += duration;
    changed_.notify_all();
}

void ManualClock::move_to(Zone zone)
{
    const std::scoped_lock lock{mutex_};
    now_.zone = zone;
    changed_.notify_all();
}

void ManualClock::jump_to(UtcMoment instant)
{
    const std::scoped_lock lock{mutex_};
    now_.instant = instant;
    changed_.notify_all();
}

void ManualClock::shorten_pauses(Duration duration)
{
    const std::scoped_lock lock{mutex_};
    elapsed_ += duration;
    changed_.notify_all();
}

void ManualClock::await_sleepers(std::size_t count) const
{
    const auto enough = [&] {
        // A sleeper whose time is up stays listed until its thread runs, so it is not counted:
        // after `advance`, only threads with time left or newly asleep count.
        const auto asleep = std::ranges::count_if(sleepers_, [](const auto& is_over) { return !is_over(); });
        return static_cast<std::size_t>(asleep) >= count;
    };
    std::unique_lock lock{mutex_};
    if (!changed_.wait_for(lock, std::chrono::minutes{1}, enough))
        throw std::runtime_error{"too few threads went to sleep"};
}

} // namespace keldora::test
