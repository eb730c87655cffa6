#pragma once

#include "base/json_fwd.hpp"
#include "core/settings.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::app {

/// The windows that show a page.
enum class Page { main, popover, island };

struct SaveRequest {
    std::string name; ///< The suggested file name.
    std::string kind; ///< What the user calls such files.
    std::string extension;
};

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

    /// Gets no path when the user has cancelled.
    using PathChosen = std::function<void(std::optional<std::filesystem::path>)>;
    virtual void ask_where_to_save(SaveRequest request, PathChosen chosen) = 0;

    virtual void quit() = 0;
};

} // namespace keldora::app
