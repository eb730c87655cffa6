#pragma once

namespace keldora {

class App;
class LaunchPictures;

namespace app {

/// The ways in which the user takes their data elsewhere, or deletes it for good.
void add_data_commands(App& app, LaunchPictures& pictures);

} // namespace app
} // namespace keldora
