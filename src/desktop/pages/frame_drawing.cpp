#include "desktop/pages/frame_drawing.hpp"

#include "base/glib.hpp"
#include "base/json.hpp"
#include "base/log.hpp"

#include <jsc/jsc.h>

namespace keldora::desktop {

Result<std::optional<std::string>> draw_frame(const FrameDrawer& drawer)
{
    const glib::Object<JSCContext> context{jsc_context_new()};
    const auto run = [&](const std::string& code) -> Result<glib::Object<JSCValue>> {
        glib::Object<JSCValue> value{jsc_context_evaluate(context.get(), code.data(), std::ssize(code))};
        if (JSCException* const exception = jsc_context_get_exception(context.get())) {
            // What was thrown need not be an error, nor have a message.
            const glib::String thrown{jsc_exception_to_string(exception)};
            return fail("The first frame was not drawn: {}", thrown ? thrown.get() : "its script failed");
        }
        return value;
    };
    // The views read the window that they are drawn for as a page's script reads its own.
    const auto& look = drawer.look;
    const Json window = {{"width", look.width}, {"height", look.height}, {"scale", look.scale}, {"dark", look.dark}};
    TRY(run(fmt::format("globalThis.window = globalThis; window.__KELDORA_LOOK__ = {};", json::write(window))));
    TRY(run(drawer.first_state_script));
    TRY(run(drawer.script));
    const auto drawn = TRY(run(fmt::format("__keldoraDraw.draw({})", json::write(Json(drawer.kept_key)))));
    if (!jsc_value_is_string(drawn.get()))
        return std::nullopt;
    return std::string{glib::String{jsc_value_to_string(drawn.get())}.get()};
}

FrameDrawing::FrameDrawing(FrameDrawer drawer)
    // What it is handed, the first state among it, is freed once it has drawn, not when the drawing is destroyed.
    : drawn_{std::async(std::launch::async,
                        [drawer = std::move(drawer)]() mutable { return draw_frame(std::exchange(drawer, {})); })}
{}

std::optional<std::string> FrameDrawing::take()
{
    if (!drawn_.valid())
        return std::nullopt;
    auto drawn = drawn_.get();
    if (!drawn) {
        base::log_line("pages", drawn.error());
        return std::nullopt;
    }
    return std::move(*drawn);
}

} // namespace keldora::desktop
