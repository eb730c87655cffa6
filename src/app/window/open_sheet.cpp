/*
 * Registers two commands that pass a sheet's JSON to the engine and hand back what the engine
 * returns.
 */
#include "app/window/open_sheet.hpp"

#include "app/app.hpp"

namespace keldora::app {

void add_open_sheet_commands(App& app)
{
    app.commands.add("keep_sheet", {"sheet"}, [&app](const Json& sheet) { return app.engine.keep_open_sheet(sheet); });
    app.commands.add("take_sheet", {}, [&app] { return app.engine.take_open_sheet(); });
}

} // namespace keldora::app
