#pragma once

namespace keldora::desktop {

/// Whether WebKit could put its web process into a sandbox here. Containers and some distributions
/// forbid the namespaces that it needs, and WebKit aborts when it finds that out for itself.
/// Runs a program, which takes some milliseconds.
[[nodiscard]] bool can_sandbox();

} // namespace keldora::desktop
