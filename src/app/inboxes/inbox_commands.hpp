#pragma once

namespace keldora {

class App;

namespace app {

/// Connecting, scanning and removing mailboxes, and showing the mail in which a trial was found.
void add_inbox_commands(App& app);

} // namespace app
} // namespace keldora
