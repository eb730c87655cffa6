#pragma once

#include <stop_token>

namespace keldora::app {

class App;

/// Hands back what each burst of work has freed, and what the store keeps only for speed, once the application has
/// been at rest for a moment after it, or a while into work that never rests; until it is stopped.
void give_back_at_rest(App& app, const std::stop_token& stop);

} // namespace keldora::app
