#include "base/zone.hpp"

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

} // namespace

LocalMoment to_local(UtcMoment instant, Zone zone)
{
    if (zone == Zone::utc)
        return utc_wall_clock(instant);
    tzset();
    return utc_wall_clock(instant) + system_offset(instant);
}

UtcMoment to_utc(LocalMoment moment, Zone zone)
{
    if (zone == Zone::utc)
        return as_utc(moment);
    tzset();
    if (const auto instant = first_instant_showing(moment))
        return *instant;
    return first_instant_showing(moment + std::chrono::hours{1}).value_or(as_utc(moment));
}

} // namespace keldora
