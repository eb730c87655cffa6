#pragma once

namespace keldora {

class App;

namespace app {

/// What the pages do to trials, categories, offers and noticed charges, and the trial form's guesses.
void add_trial_commands(App& app);

} // namespace app
} // namespace keldora
