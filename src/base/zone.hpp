#pragma once

#include "base/calendar.hpp"

namespace keldora {

/// A time zone. The system's is looked up at every use, so it may change while Keldora runs. A lookup costs more than
/// the conversion, so a run of many conversions, such as the days of every mail of a page, looks it up once with
/// `look_up_system_zone` and then takes the system's zone as found, which is looked up again once it is a second old.
enum class Zone { system, utc, system_as_found };

/// Reads the system's zone anew, for the conversions in `Zone::system_as_found` of the same second.
void look_up_system_zone();

/// What the wall clock shows at that instant.
[[nodiscard]] LocalMoment to_local(UtcMoment instant, Zone zone = Zone::system);

/// The instant at which the wall clock shows `moment`. In the hour that is repeated when clocks go
/// back that is the first time; a moment in the hour that is skipped counts one hour later, and one on a
/// day that is skipped is the first moment after it.
[[nodiscard]] UtcMoment to_utc(LocalMoment moment, Zone zone = Zone::system);

} // namespace keldora
