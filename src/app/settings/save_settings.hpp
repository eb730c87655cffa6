#pragma once

#include "base/result.hpp"
#include "core/settings.hpp"

namespace keldora::app {

class App;

void add_settings_commands(App& app);

/// Brings the running application into line with settings that have just been stored. It fails only
/// when launching at login could not be switched; all the rest has then been applied.
[[nodiscard]] Result<> apply_settings(App& app, const Settings& before, const Settings& now);

} // namespace keldora::app
