#pragma once

namespace keldora::app {

class App;

/// What the pages do to trials, categories, offers and noticed charges, and the trial form's guesses.
void add_trial_commands(App& app);

} // namespace keldora::app
