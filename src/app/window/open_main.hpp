#pragma once

namespace keldora {

class App;

namespace app {

/// The way from the popover and the island into the main window.
void add_open_main_command(App& app);

} // namespace app
} // namespace keldora
