/*
 * Checks how `forward` carries an assistant's request to the application over a socket: which
 * cause it names when nobody can be reached, and that a very long folder path doesn't stop it.
 * Both tests choose the folder through KELDORA_DATA_DIR. The failures are set up on a small file
 * system in a child process, while the successful call talks to a listener on a thread of the
 * test.
 */
#include "assistants/bridge.hpp"
#include "assistants/socket.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"
#include "support/small_filesystem.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace keldora::test {
namespace {

constexpr auto not_let_in =
    "Keldora isn't letting assistants in. Ask the user to open Keldora and turn on Settings, Assistants.";

TEST(Bridge, NamesTheTrueCauseWhenKeldoraCantBeReached)
{
    enum class Folder { writable, missing, read_only, no_socket };
    const std::pair<Folder, std::string> cases[] = {
        {Folder::writable, not_let_in},
        {Folder::missing, not_let_in},
        {Folder::read_only, "Keldora may not write in its folder {}. Allow it, then try again."},
        {Folder::no_socket, "Keldora can't be reached at {}/assistants.sock: Connection refused"},
    };
    for (const auto& [kind, expected] : cases) {
        // The child hands back a single string, so the folder and the error travel in it together,
        // split at the first `|`. The folder is then put into the expected text in place of `{}`.
        const auto said = in_small_filesystem(1024 * 1024, [&](const std::filesystem::path& scratch) {
            const auto data = kind == Folder::missing ? scratch / "missing" : scratch;
            if (kind == Folder::read_only)
                make_read_only(scratch);
            // A plain file where the socket should be. Connecting to it is refused, which is a
            // different cause from a socket that isn't there.
            if (kind == Folder::no_socket)
                std::ofstream{scratch / "assistants.sock"} << "not a socket";
            // Set only in the child that runs this, and a folder so given never starts the application.
            ::setenv("KELDORA_DATA_DIR", data.c_str(), 1);
            return data.string() + "|" + error_of(assistants::forward("", "{}"));
        });
        const auto folder = said.substr(0, said.find('|'));
        EXPECT_EQ(said.substr(said.find('|') + 1), fmt::format(fmt::runtime(expected), folder))
            << static_cast<int>(kind);
    }
}

TEST(Bridge, ReachesAFolderWhosePathNoSocketAddressCouldHold)
{
    const ScratchFolder scratch;
    // A socket address on Linux has room for 108 bytes of path, and this name alone takes 150.
    const auto folder = scratch / std::string(150, 'l');
    std::filesystem::create_directories(folder);
    // Listening before the thread starts, so the request can't arrive too early.
    auto listener = must(assistants::Listener::open(assistants::socket_path(folder)));
    // Declared after the listener, so it is stopped and joined before the listener goes. The stop
    // token ends the wait if no client ever comes.
    const std::jthread application{[&](const std::stop_token& stop) {
        if (auto connection = listener.accept(stop))
            std::ignore = connection->write_line("got " + connection->read_line(stop).value_or("nothing"), stop);
    }};
    const ScopedVariable chosen{"KELDORA_DATA_DIR", folder.string()};
    EXPECT_EQ(must(assistants::forward("", "a request")), "got a request");
}

} // namespace
} // namespace keldora::test
