#pragma once

#include "app/flags.hpp"
#include "app/timing.hpp"
#include "desktop/pages/assets.hpp"

namespace keldora::desktop {

/// Runs the application until it quits, or hands the flags to the instance that is running already.
/// Gives the exit status.
[[nodiscard]] int run(const Flags& flags, const Timing& timing, Assets pages);

} // namespace keldora::desktop
