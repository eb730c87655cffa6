/*
 * Runs real shell commands to check the ways of starting a program: run it to its end, launch it
 * and let it go on, or talk to it in lines. Each test looks at the result or the kind of error,
 * and several also ask the system whether the child is still there. Children that must outlast
 * their limit sleep for 999 seconds, so that a missing kill shows up.
 */
#include "base/process.hpp"

#include "base/files.hpp"
#include "support/scratch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using Kind = process::Error::Kind;

// A limit that isn't meant to be reached. Tests of a timeout pass 20ms or 50ms instead.
constexpr auto plenty = 2min;

process::Command shell(const std::string& script)
{
    return {"sh", "-c", script};
}

process::Deadline in(Duration duration)
{
    return std::chrono::steady_clock::now() + duration;
}

// Success gives nullopt, so comparing with a Kind also fails when the call unexpectedly succeeds.
template <class T>
std::optional<Kind> kind_of(const process::Outcome<T>& outcome)
{
    return outcome ? std::nullopt : std::optional{outcome.error().kind};
}

/// Also true of a zombie.
bool exists(pid_t process)
{
    // Signal 0 sends nothing and just checks that the process is there. A false result thus means
    // that the child was reaped, not merely killed.
    return ::kill(process, 0) == 0;
}

pid_t pid_in(const std::filesystem::path& file)
{
    // The shell creates the file before it writes the number, so the closing newline is what tells
    // that the number is complete.
    EXPECT_TRUE(eventually([&] { return files::read(file).value_or("").ends_with('\n'); }));
    return std::stoi(files::read(file).value());
}

TEST(RunProcess, DrainsBothPipesAndKeepsOurDescriptorsToItself)
{
    // Opened without O_CLOEXEC, so a child would inherit it unless process::run prevents that. The
    // script would then exit with 9.
    const FileDescriptor inheritable{::open("/dev/null", O_RDONLY)};
    const auto script = fmt::format("test -e /dev/fd/{} && exit 9; cat; head -c 300000 /dev/zero >&2;"
                                    "head -c 200000 /dev/zero; exit 3",
                                    inheritable.get());
    // Both streams exceed a usual pipe buffer, so reading one to its end before the other would
    // leave the child stuck. The 300,000 bytes of errors are cut to the limit of 250,000 without
    // failing the run.
    const auto finished = process::run(shell(script), plenty, {}, 250'000).value();
    EXPECT_EQ(finished.status, 3);
    EXPECT_EQ(finished.output.size(), 200'000U);
    EXPECT_EQ(finished.errors.size(), 250'000U);
    // A death by signal is given as the shell does: 128 + 9 = 137.
    EXPECT_EQ(process::run(shell("kill -9 $$"), plenty, {}).value().status, 137);
}

TEST(RunProcess, SaysWhyItFailed)
{
    // /dev/null exists but can't be executed, an argument with a zero byte can't be passed on as a
    // C string, and yes writes without end past the limit of 1000 bytes.
    const std::pair<process::Command, Kind> cases[] = {
        {{"/no/such/program"}, Kind::not_found},          {{""}, Kind::not_found}, {{"/dev/null"}, Kind::failed},
        {{"echo", std::string{"a\0b", 3}}, Kind::failed}, {{"yes"}, Kind::failed},
    };
    for (const auto& [command, kind] : cases)
        EXPECT_EQ(kind_of(process::run(command, plenty, {}, 1000)), kind) << command.front();

    EXPECT_EQ(kind_of(process::run(shell("exec sleep 999"), 50ms, {})), Kind::timed_out);
    // The child closes both of its outputs, so the end of the pipes must not be taken for the end
    // of the program.
    EXPECT_EQ(kind_of(process::run(shell("exec sleep 999 >&- 2>&-"), 50ms, {})), Kind::timed_out);
}

TEST(RunProcess, KillsAndReapsTheChildWhenStopped)
{
    const ScratchFolder folder;
    std::jthread task{[&](std::stop_token stop) {
        // An ignored signal stays ignored across exec, so SIGTERM can't end the sleep. exec also
        // keeps the process id, which makes the number in the file that of the sleep.
        const auto script = fmt::format("trap '' TERM; echo $$ >{}; exec sleep 999", (folder / "pid").string());
        EXPECT_EQ(kind_of(process::run(shell(script), plenty, stop)), Kind::stopped);
    }};
    const auto child = pid_in(folder / "pid");
    // Assigning an empty jthread requests a stop of the old one and joins it, so process::run has
    // returned before the next line looks for the child.
    task = {};
    EXPECT_FALSE(exists(child));
}

TEST(LaunchProcess, GivesAPromptStatusAndOtherwiseLetsTheProgramRun)
{
    EXPECT_EQ(process::launch(shell("exit 4"), plenty, {}).value(), 4);
    EXPECT_EQ(kind_of(process::start_detached({"/no/such/program"})), Kind::not_found);

    const ScratchFolder folder;
    const auto script = fmt::format("echo $$ >{}; exec sleep 999", (folder / "pid").string());
    EXPECT_EQ(process::launch(shell(script), 20ms, {}).value(), std::nullopt);
    const auto child = pid_in(folder / "pid");
    // The program leads a session of its own, apart from that of the tests.
    EXPECT_EQ(::getsid(child), child);
    ::kill(child, SIGKILL);
    EXPECT_TRUE(eventually([&] { return !exists(child); }));
}

TEST(ChildProcess, TalksInLinesAndLosesNothingToATimeout)
{
    // The child sends "one" with a carriage return, an empty line and the start "tw", then waits
    // for input. The timeout must keep "tw", so that the reply "o" completes it to "two". The
    // final "last" has no newline and is still given as a line.
    auto child =
        process::Child::start(shell(R"(printf 'one\r\n\ntw'; read -r rest; printf '%s\nlast' "$rest")")).value();
    EXPECT_EQ(child.read_line(in(plenty), {}).value(), "one");
    EXPECT_EQ(child.read_line(in(plenty), {}).value(), "");
    EXPECT_EQ(kind_of(child.read_line(in(20ms), {})), Kind::timed_out);
    ASSERT_TRUE(child.write_line("o", in(plenty), {}));
    EXPECT_EQ(child.read_line(in(plenty), {}).value(), "two");
    EXPECT_EQ(child.read_line(in(plenty), {}).value(), "last");
    EXPECT_EQ(kind_of(child.read_line(in(plenty), {})), Kind::ended);

    // By default SIGPIPE would end the tests themselves on a write to the child that has gone, so
    // write_line has to keep it from arriving.
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(kind_of(child.write_line(std::string(5'000'000, 'x'), in(plenty), {})), Kind::ended);
}

TEST(ChildProcess, IsBoundedWhenTheChildNeverListensOrNeverEndsItsLine)
{
    // This child never reads its input and never writes a newline. The write fills the pipe and
    // then waits until its deadline, while the read stops at 100,000 bytes.
    auto child = process::Child::start({"cat", "/dev/zero"}).value();
    EXPECT_EQ(kind_of(child.write_line(std::string(5'000'000, 'x'), in(20ms), {})), Kind::timed_out);
    EXPECT_EQ(kind_of(child.read_line(in(plenty), {}, 100'000)), Kind::failed);
}

TEST(ChildProcess, MayLeaveByItselfAndIsKilledOtherwise)
{
    const ScratchFolder folder;
    // cat ends when its input is closed, and the echo after it shows that the child was given time
    // to leave by itself.
    process::Child::start(shell("cat; echo done >" + (folder / "left").string())).value().finish(plenty);
    EXPECT_EQ(files::read(folder / "left"), "done\n");

    auto stubborn = process::Child::start(shell("echo $$; exec sleep 999")).value();
    const auto pid = std::stoi(stubborn.read_line(in(plenty), {}).value());
    std::move(stubborn).finish(20ms);
    EXPECT_FALSE(exists(pid));
}

} // namespace
} // namespace keldora::test
