#pragma once

#include "base/result.hpp"

#include <future>
#include <optional>
#include <string>

namespace keldora::desktop {

/// What the main window will open with, which a frame drawn before it has opened is drawn for.
struct Look {
    double width = 0; ///< In the page's pixels.
    double height = 0;
    double scale = 1; ///< Screen pixels to a page's pixel.
    bool dark = false;
};

/// What draws the main page's first frame outside any page.
struct FrameDrawer {
    std::string script;             ///< The pages' views, built to draw outside a page.
    std::string first_state_script; ///< The first state, as the page's first script hands it over.
    Look look;
    std::string kept_key; ///< The key of the frame that was kept, or empty.
};

/// Runs the drawer's script after its state in a JavaScript context of its own, and gives the first frame that it
/// draws, as the page keeps one. None where the kept frame already shows that state, and before Keldora is set up
/// (the welcome comes with its own script); an error when the script fails. Any thread.
[[nodiscard]] Result<std::optional<std::string>> draw_frame(const FrameDrawer& drawer);

/// The main page's first frame, drawn on a thread of its own while the webview starts, for a start whose kept frame
/// doesn't show its state. The thread is joined when the drawing is destroyed, which waits for it to end.
class FrameDrawing {
public:
    explicit FrameDrawing(FrameDrawer drawer);

    /// The frame, once it is drawn; none when it can't be.
    [[nodiscard]] std::optional<std::string> take();

private:
    std::future<Result<std::optional<std::string>>> drawn_;
};

} // namespace keldora::desktop
