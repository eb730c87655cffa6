#include "base/zone.hpp"

#include <atomic>
#include <ctime>

namespace keldora {
namespace {

std::chrono::seconds system_offset(UtcMoment instant)
{
    const std::time_t time = unix_seconds(instant);
    std::tm fields{};
    return std::chrono::seconds{localtime_r(&time, &fields) ? fields.tm_gmtoff : 0};
}

// mktime may choose either side of a change of offset, so the offsets of the day before and the day
// after are tried in turn. Where both fit, the clocks went back, and the first gives the earlier instant.
std::optional<UtcMoment> first_instant_showing(LocalMoment moment)
{
    for (const Days side : {Days{-1}, Days{1}}) {
        const auto offset = system_offset(as_utc(moment) + side);
        if (const auto instant = as_utc(moment) - offset; system_offset(instant) == offset)
            return instant;
    }
    return std::nullopt;
}

/// The instant at which the clocks moved on past `moment`, which they skipped: read with the offset from
/// after the change it lies after that instant, and with the one from before it, before.
UtcMoment end_of_gap_around(LocalMoment moment, std::chrono::seconds before, std::chrono::seconds after)
{
    auto still_before = as_utc(moment) - after;
    auto already_after = as_utc(moment) - before;
    while (already_after - still_before > std::chrono::seconds{1}) {
        const auto middle = still_before + (already_after - still_before) / 2;
        (system_offset(middle) == after ? already_after : still_before) = middle;
    }
    return std::chrono::floor<std::chrono::seconds>(already_after);
}

/// Whole seconds on the steady clock, when the system's zone was last looked up.
std::atomic<std::int64_t> looked_up_at{-1};

std::int64_t steady_second()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The zone as found serves conversions of the same second: whoever converts without having looked it up, such
/// as a mail's day read outside a scan, never takes a zone that the system left more than a second ago.
void look_up_unless_fresh()
{
    if (looked_up_at.load(std::memory_order_relaxed) != steady_second())
        look_up_system_zone();
}

} // namespace

void look_up_system_zone()
{
    tzset();
    looked_up_at.store(steady_second(), std::memory_order_relaxed);
}

LocalMoment to_local(UtcMoment instant, Zone zone)
{
    if (zone == Zone::utc)
        return utc_wall_clock(instant);
    if (zone == Zone::system)
        look_up_system_zone();
    else
        look_up_unless_fresh();
    return utc_wall_clock(instant) + system_offset(instant);
}

UtcMoment to_utc(LocalMoment moment, Zone zone)
{
    if (zone == Zone::utc)
        return as_utc(moment);
    if (zone == Zone::system)
        look_up_system_zone();
    else
        look_up_unless_fresh();
    if (const auto instant = first_instant_showing(moment))
        return *instant;

    const auto before = system_offset(as_utc(moment) - Days{1});
    const auto after = system_offset(as_utc(moment) + Days{1});
    // A whole day skipped, as when a zone moves across the date line, leaves nothing later on that day that
    // could stand in for the moment: it comes as soon as the clocks have moved on.
    if (after - before > std::chrono::hours{1})
        return end_of_gap_around(moment, before, after);
    return first_instant_showing(moment + std::chrono::hours{1}).value_or(as_utc(moment));
}

} // namespace keldora
