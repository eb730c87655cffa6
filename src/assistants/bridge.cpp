#include "assistants/bridge.hpp"

#include "assistants/protocol.hpp"
#include "assistants/socket.hpp"
#include "base/environment.hpp"
#include "base/process.hpp"
#include "base/program.hpp"
#include "store/error.hpp"

#include <unistd.h>

#include <cerrno>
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
    return !base::environment("KELDORA_DATA_DIR") && base::is_installed(program) &&
           process::start_detached({program, "--hidden"});
}

/// Keldora can't run in a folder it may not write, whatever its settings say: asking for assistants to be turned on
/// would send the user the wrong way.
bool may_not_write(const std::filesystem::path& folder)
{
    return ::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
}

Result<Connection> reach_application(const std::filesystem::path& program)
{
    const auto folder = base::data_folder();
    const auto path = socket_path(folder);
    auto connection = Connection::open(path);
    if (!connection && start_application(program)) {
        for (int tries = 0; !connection && tries < tries_after_starting; ++tries) {
            std::this_thread::sleep_for(pause_between_tries);
            connection = Connection::open(path);
        }
    }
    if (connection)
        return connection;
    if (may_not_write(folder))
        return fail(std::string(store::StoreError{store::StoreError::Kind::read_only, folder.string()}));
    // No socket, or one that a Keldora that has quit left behind, is what Keldora leaves when it lets nobody in.
    std::error_code error;
    if (std::filesystem::is_socket(path, error) || !std::filesystem::exists(path, error))
        return fail("Keldora isn't letting assistants in. Ask the user to open Keldora and turn on Settings, "
                    "Assistants.");
    return fail("Keldora can't be reached at {}: {}", path.string(), connection.error());
}

} // namespace

Result<std::string> forward(const std::filesystem::path& program, std::string request)
{
    auto connection = TRY(reach_application(program));
    TRY(connection.write_line(std::move(request), {}));
    return connection.read_line({});
}

void run_bridge(const std::filesystem::path& program)
{
    // A folder that was chosen is taken as it stands, even an empty one; only a missing home ends the bridge.
    if (!base::environment("KELDORA_DATA_DIR") && base::data_folder().empty())
        return;
    // A client that leaves ends the bridge like the end of its input, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);

    Protocol protocol{[&](std::string request) { return forward(program, std::move(request)); }};
    protocol.serve(std::cin, std::cout);
}

} // namespace keldora::assistants
