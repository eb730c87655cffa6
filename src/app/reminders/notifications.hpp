#pragma once

namespace keldora::app {

class App;
class Island;

/// Puts the notifier to work, acts on what the user does with a notification, and adds the commands
/// about being allowed to show them.
void add_notifications(App& app, Island& island);

} // namespace keldora::app
