/*
 * Registers a command that reports the popover dismissed for every target, then shows the target
 * unless it is "hide-popover".
 */
#include "app/window/open_main.hpp"

#include "app/app.hpp"

namespace keldora::app {

void add_open_main_command(App& app)
{
    app.commands.add("open_main", {"target"}, [&app](const std::string& target) {
        app.on.popover_dismissed();
        if (target != "hide-popover")
            app.routes.show(target);
    });
}

} // namespace keldora::app
