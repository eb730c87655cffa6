#pragma once

namespace keldora::app {

class App;

/// Has a screenshot that is dropped on the main window read for a trial. The pages get the event
/// `picture` twice: "reading", then either a guess for the form or a sentence for the user.
void read_when_dropped(App& app);

} // namespace keldora::app
