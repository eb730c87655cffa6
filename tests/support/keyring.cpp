/*
 * Runs a private D-Bus daemon and, on request, a gnome-keyring daemon on it, both as child
 * processes. The bus lives as long as the object, while `start` and `stop` bring the keyring up
 * and down around the same home folder. Each of the steps asks the Secret Service through `gdbus`
 * and returns only once the answer shows the new state.
 */
#include "support/keyring.hpp"

#include <stdexcept>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;

/// Without folders of services, so that nothing is started on demand.
constexpr auto bus_configuration = R"(<busconfig>
  <type>session</type>
  <listen>unix:dir={}</listen>
  <policy context="default"><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/></policy>
</busconfig>)";

// Turns a failed outcome into an exception, as constructors and the steps of a test have no other
// way to report it.
template <class T>
T or_throw(process::Outcome<T> outcome)
{
    if (!outcome)
        throw std::runtime_error{outcome.error().message};
    return std::move(*outcome);
}

// `--nofork` keeps the daemon itself as the child, and `--print-address` makes it print the
// address that the constructor then reads.
process::Child start_bus(const ScratchFolder& home)
{
    const auto file = home.write("bus.conf", fmt::format(bus_configuration, home.path().string()));
    return or_throw(process::Child::start({"dbus-daemon", "--nofork", "--print-address", "--config-file", file}));
}

/// Whether the Secret Service has answered.
bool call(const std::string& method, const std::string& argument)
{
    const process::Command command = {"gdbus",
                                      "call",
                                      "-e",
                                      "-d",
                                      "org.freedesktop.secrets",
                                      "-o",
                                      "/org/freedesktop/secrets",
                                      "-m",
                                      "org.freedesktop.Secret.Service." + method,
                                      argument};
    const auto finished = or_throw(process::run(command, 1min, {}));
    // Success alone is not enough: without a default collection, "ReadAlias" still succeeds but
    // names no login collection. "Lock" answers with the paths it has locked, so the same test
    // fits both.
    return finished.status == 0 && finished.output.find("/collection/login") != std::string::npos;
}

} // namespace

Keyring::Keyring()
    : bus_{start_bus(home_)},
      address_{"DBUS_SESSION_BUS_ADDRESS", or_throw(bus_.read_line(std::chrono::steady_clock::now() + 1min, {}))}
{}

void Keyring::start()
{
    const auto home = home_.path().string();
    // The daemon takes its password from standard input, so a shell redirects the file, whose path
    // it gets as `$0`. `exec` puts the daemon in the shell's place, so that `daemon_` is the
    // keyring and not a shell around it. The same home and password each time let a later start
    // open what an earlier one stored.
    daemon_ = or_throw(
        process::Child::start({"env", "HOME=" + home, "XDG_DATA_HOME=" + home, "XDG_RUNTIME_DIR=" + home, "sh", "-c",
                               "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$0\"",
                               home_.write("password", "open")}));
    if (!eventually([] { return call("ReadAlias", "default"); }))
        throw std::runtime_error{"the keyring did not start"};
}

void Keyring::lock()
{
    if (!call("Lock", "['/org/freedesktop/secrets/collection/login']"))
        throw std::runtime_error{"the keyring did not lock"};
}

void Keyring::stop()
{
    // The bus stays up, so `start` may follow.
    daemon_.reset();
    if (!eventually([] { return !call("ReadAlias", "default"); }))
        throw std::runtime_error{"the keyring did not stop"};
}

} // namespace keldora::test
