#pragma once

#include <stop_token>

namespace keldora {

class App;

namespace app {

/// Looks after the data folder once a minute until it is stopped, so that a folder deleted while
/// Keldora runs is made again before much is written to a file that nobody can open any more.
void watch_folder(App& app, const std::stop_token& stop);

} // namespace app
} // namespace keldora
