/*
 * Turns the command line into `Flags`, finding each switch wherever it stands, so that neither
 * order nor repetition matters.
 */
#include "app/flags.hpp"

#include "app/window/routes.hpp"

#include <algorithm>

namespace keldora::app {

Flags Flags::parse(std::span<const std::string> arguments)
{
    const auto has = [&](std::string_view name) { return std::ranges::find(arguments, name) != arguments.end(); };

    Flags flags{
        .mcp = has("--mcp"),
        .demo = has("--demo"),
        .hidden = has("--hidden"),
        .island = has("--island"),
        .found = has("--found"),
        .popover = has("--popover"),
    };
    // Links are kept in the order given, repeats included.
    for (const auto& argument : arguments)
        if (app::route_of_link(argument))
            flags.links.push_back(argument);
    return flags;
}

} // namespace keldora::app
