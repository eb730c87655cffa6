#pragma once

#include "base/calendar.hpp"
#include "base/zone.hpp"

#include <stop_token>

namespace keldora {

/// One reading of a clock, for work that must see a single moment throughout.
struct Now {
    UtcMoment instant;
    Zone zone = Zone::system;

    [[nodiscard]] LocalMoment local() const { return to_local(instant, zone); }
    [[nodiscard]] Day today() const { return day_of(local()); }
};

/// Where the time comes from, and how to wait for it. Safe to use from any thread.
class Clock {
public:
    virtual ~Clock() = default;

    [[nodiscard]] virtual Now now() const = 0;

    /// Lets `duration` pass, whatever the wall clock does meanwhile. False when stopped first.
    virtual bool sleep_for(Duration duration, std::stop_token stop) const = 0;

    /// Waits until the wall clock has reached `instant`, also when it gets there by being set or
    /// during a suspend. False when stopped first.
    virtual bool sleep_until(UtcMoment instant, std::stop_token stop) const = 0;

    [[nodiscard]] UtcMoment utc_now() const { return now().instant; }
    [[nodiscard]] LocalMoment local_now() const { return now().local(); }
    [[nodiscard]] Day today() const { return now().today(); }
};

/// The computer's own clock and time zone.
class SystemClock : public Clock {
public:
    [[nodiscard]] Now now() const override;
    bool sleep_for(Duration duration, std::stop_token stop) const override;
    bool sleep_until(UtcMoment instant, std::stop_token stop) const override;
};

/// A clock that always shows the same moment, in a zone without offset. Pauses still take their time.
class FixedClock final : public SystemClock {
public:
    explicit FixedClock(UtcMoment instant) : instant_{instant} {}

    [[nodiscard]] Now now() const override { return {instant_, Zone::utc}; }
    bool sleep_until(UtcMoment instant, std::stop_token stop) const override;

private:
    UtcMoment instant_;
};

} // namespace keldora
