#pragma once

#include "base/clock.hpp"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

namespace keldora::test {

/// A clock that moves only when the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(UtcMoment start, Zone zone = Zone::utc) : now_{start, zone} {}

    [[nodiscard]] Now now() const override;
    bool sleep_for(Duration duration, std::stop_token stop) const override;
    bool sleep_until(UtcMoment instant, std::stop_token stop) const override;

    /// Lets time pass.
    void advance(Duration duration);

    /// Moves the wall clock alone, as a suspend does: pauses by `sleep_for` get no shorter.
    void jump_to(UtcMoment instant);

    /// Reads the wall clock in this zone from now on, as a computer that has been taken elsewhere does.
    void move_to(Zone zone);

    /// The opposite: pauses by `sleep_for` run out while the wall clock stands.
    void shorten_pauses(Duration duration);

    /// Waits until at least `count` threads sleep on this clock with their time still to come.
    void await_sleepers(std::size_t count) const;

private:
    bool sleep(std::unique_lock<std::mutex>& lock, std::function<bool()> is_over, const std::stop_token& stop) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    mutable std::list<std::function<bool()>> sleepers_;
    Now now_;
    Duration elapsed_{};
};

} // namespace keldora::test
