#pragma once

namespace keldora::app {

class App;
class LaunchPictures;

/// The ways in which the user takes their data elsewhere, or deletes it for good.
void add_data_commands(App& app, LaunchPictures& pictures);

} // namespace keldora::app
