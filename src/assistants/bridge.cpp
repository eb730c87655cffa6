#include "assistants/bridge.hpp"

#include "assistants/protocol.hpp"
#include "assistants/socket.hpp"
#include "base/environment.hpp"
#include "base/process.hpp"
#include "base/program.hpp"
#include "base/text.hpp"

#include <csignal>
#include <iostream>
#include <thread>

namespace keldora::assistants {
namespace {

constexpr int tries_after_starting = 40;
constexpr std::chrono::milliseconds pause_between_tries{200};

/// A program in a build folder, or one given a data folder of its own, is somebody's experiment.
bool start_application(const std::filesystem::path& program)
{
    return !environment("KELDORA_DATA_DIR") && is_installed(program) && process::start_detached({program, "--hidden"});
}

Result<Connection> reach_application(const std::filesystem::path& program)
{
    const auto path = socket_path(data_folder());
    auto connection = Connection::open(path);
    if (!connection && start_application(program)) {
        for (int tries = 0; !connection && tries < tries_after_starting; ++tries) {
            std::this_thread::sleep_for(pause_between_tries);
            connection = Connection::open(path);
        }
    }
    if (!connection)
        return fail(
            "Keldora isn't letting assistants in. Ask the user to open Keldora and turn on Settings, Assistants.");
    return connection;
}

} // namespace

void run_bridge(const std::filesystem::path& program)
{
    // A folder that was chosen is taken as it stands, even an empty one; only a missing home ends the bridge.
    if (!environment("KELDORA_DATA_DIR") && data_folder().empty())
        return;
    // A client that leaves ends the bridge like the end of its input, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);

    Protocol protocol{[&](std::string request) -> Result<std::string> {
        auto connection = TRY(reach_application(program));
        TRY(connection.write_line(std::move(request), {}));
        return connection.read_line({});
    }};
    protocol.serve(std::cin, std::cout);
}

} // namespace keldora::assistants
