#pragma once

#include <stop_token>

namespace keldora::app {

class App;

/// Looks after the data folder until it is stopped: whenever the system tells of a change to it or to the
/// database's files, and once a minute besides. So a folder deleted while Keldora runs is made again before
/// anything more is written to a file that nobody can open any more.
void watch_folder(App& app, const std::stop_token& stop);

} // namespace keldora::app
