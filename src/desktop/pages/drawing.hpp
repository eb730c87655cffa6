#pragma once

/// How WebKit draws the pages on this computer.

namespace keldora::desktop {

/// A device of any driver that can render: Mesa's, NVIDIA's or WSL's.
[[nodiscard]] bool has_graphics_processor();

/// Without a graphics processor, WebKit draws the pages straight into their windows: compositing them in
/// software would paint the first frame a tenth of a second later. Nor does GTK set up OpenGL then, which it
/// would do in software at start. It sets what GTK and the web processes read from the environment, so it
/// comes before GTK, any other thread or WebKit starts.
void choose_drawing();

} // namespace keldora::desktop
