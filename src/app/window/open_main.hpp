#pragma once

namespace keldora::app {

class App;

/// The way from the popover and the island into the main window.
void add_open_main_command(App& app);

} // namespace keldora::app
