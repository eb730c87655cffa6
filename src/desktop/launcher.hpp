#pragma once

#include "app/flags.hpp"
#include "app/timing.hpp"
#include "desktop/pages/assets.hpp"

namespace keldora::desktop {

struct Exit {
    int status = 0;
    bool restart = false; ///< A new version has been installed, and nothing is in its way any more.
};

/// Runs the application until it quits, or hands the flags to the instance that is running already.
[[nodiscard]] Exit run(const app::Flags& flags, const app::Timing& timing, assets::Assets pages);

} // namespace keldora::desktop
