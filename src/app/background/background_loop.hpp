#pragma once

#include <stop_token>

namespace keldora::app {

class App;

/// Keeps the records true to the calendar and the mailboxes read, in a round now and then one every
/// fifteen minutes, until it is stopped.
void background_loop(App& app, const std::stop_token& stop);

} // namespace keldora::app
