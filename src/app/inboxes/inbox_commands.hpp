#pragma once

namespace keldora::app {

class App;

/// Connecting, scanning and removing mailboxes, and showing the mail in which a trial was found.
void add_inbox_commands(App& app);

} // namespace keldora::app
