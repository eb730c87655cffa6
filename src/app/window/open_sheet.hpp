#pragma once

namespace keldora {

class App;

namespace app {

/// The main window's open sheet outlives a quit, however Keldora is quit: the page hands it over as it finishes,
/// and takes it back at the next start.
void add_open_sheet_commands(App& app);

} // namespace app
} // namespace keldora
