#pragma once

namespace keldora::app {

class App;

/// The main window's open sheet outlives a quit, however Keldora is quit: the page hands it over as it finishes,
/// and takes it back at the next start.
void add_open_sheet_commands(App& app);

} // namespace keldora::app
