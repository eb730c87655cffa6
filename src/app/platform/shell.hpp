#pragma once

#include "base/json_fwd.hpp"
#include "core/settings.hpp"

#include <functional>
#include <string_view>

namespace keldora {

/// The windows that show a page.
enum class Page { main, popover, island };

/// The desktop's windows, as the application sees them. Any thread may call; nothing waits, and
/// everything takes effect on the main thread in the order in which it was asked for.
class Shell {
public:
    virtual ~Shell() = default;

    /// Runs `job` on the main thread, unless the application quits first.
    virtual void post(std::function<void()> job) = 0;

    /// Sends an event to every page that is open.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    virtual void emit_to(Page page, std::string_view event, const Json& payload) = 0;

    /// Brings the main window forward, also when it is minimised, and gives it the keyboard.
    virtual void show_main() = 0;
    virtual void hide_main() = 0;

    /// For all windows, those opened later included.
    virtual void set_appearance(Appearance appearance) = 0;
    virtual void set_in_taskbar(bool shown) = 0;

    virtual void quit() = 0;
};

} // namespace keldora
