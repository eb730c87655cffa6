/*
 * Ties the assistant server to the application's life: hooks bring it in line at the start and
 * after a change of settings, renew it with the data folder and stop it on quitting. Its notes go
 * to the pages as events, and two commands that run as tasks handle setup and connection.
 */
#include "app/assistants/assistants.hpp"

#include "app/app.hpp"
#include "assistants/connect.hpp"

namespace keldora::app {

Assistants::Assistants(App& app)
    : server_{app.engine, app.data_folder,
              [&app](const assistants::AssistantNote& note) { app.shell.emit("assistant", note); }}
{
    app.on.started.add([this] { server_.sync(); });
    app.on.settings_changed.add([this](const Settings&, const Settings&) { server_.sync(); });
    app.on.stopping.add([this] { server_.stop(); });
    // A data folder made again has lost the socket.
    app.on.folder_looked_after.add([this] { server_.renew(); });

    app.commands.add_task("assistant_setup", {},
                          [&app](const std::stop_token&) { return claude::assistant_setup(app.program); });
    // Takes the stop token along, so that a request to stop can reach the connecting while it
    // runs.
    app.commands.add_task("assistant_connect", {"to"}, [&app](const std::stop_token& stop, const std::string& to) {
        return claude::connect_assistant(to, app.program, stop);
    });
}

} // namespace keldora::app
