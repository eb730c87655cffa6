/*
 * Starts programs through GIO, and bounds the waits for their input, output and exit by time and
 * by a stop request. `spawn` starts them all; what differs is who holds the child afterwards.
 * `run` and `Child` keep it in an `Owned`, which kills and reaps it on every way out, early
 * returns included, while `start_detached` and `launch` merely drop their reference and let it run
 * on. One `Watchdog` serves all waits of an operation, so its limit counts for the operation as a
 * whole.
 */
#include "base/process.hpp"

#include "base/clock.hpp"
#include "base/files.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"

#include <gio/gunixinputstream.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace keldora::process {
namespace {

using Launcher = glib::Object<GSubprocessLauncher>;
using Subprocess = glib::Object<GSubprocess>;

tl::unexpected<Error> failure(Error::Kind kind, int code)
{
    return fail(Error{kind, std::generic_category().message(code)});
}

tl::unexpected<Error> too_much_output()
{
    return fail(Error{Error::Kind::failed, "Too much output"});
}

/// Interrupts every wait that it watches when time is up or the task is asked to stop.
class Watchdog {
public:
    Watchdog(Duration limit, const std::stop_token& stop)
        : stop_{stop}, cancellable_{stop}, timer_{[this, limit](std::stop_token dismissed) {
              if (SystemClock{}.sleep_for(limit, std::move(dismissed)))
                  g_cancellable_cancel(cancellable_.get());
          }}
    {}

    // Rounded up, so that the conversion takes nothing off the time that is left.
    Watchdog(Deadline deadline, const std::stop_token& stop)
        : Watchdog{std::chrono::ceil<Duration>(deadline - std::chrono::steady_clock::now()), stop}
    {}

    /// Waits until one of the descriptors is ready, and sets their `revents`.
    Outcome<> await(pollfd& first, pollfd& second) const
    {
        std::array watched{first, second, pollfd{g_cancellable_get_fd(cancellable_.get()), POLLIN}};
        int problem = EINTR;
        // A signal restarts the wait without extending it, as the time runs in `timer_`. `errno`
        // is saved at once, before the release below could change it.
        while (problem == EINTR)
            problem = ::poll(watched.data(), watched.size(), -1) < 0 ? errno : 0;
        g_cancellable_release_fd(cancellable_.get());

        if (problem != 0)
            return failure(Error::Kind::failed, problem);
        // An interruption wins over ready descriptors, so a child that keeps writing cannot outrun
        // its limit.
        if (watched[2].revents != 0)
            return interruption();
        first = watched[0];
        second = watched[1];
        return {};
    }

    Outcome<> await(pollfd only) const
    {
        pollfd none{-1};
        return await(only, none);
    }

    // Giving up the wait leaves the child running, and its fate to the caller. A child ended by
    // signal 9 gives 128 + 9 = 137.
    Outcome<int> await_exit(GSubprocess* child) const
    {
        if (!g_subprocess_wait(child, cancellable_.get(), nullptr))
            return interruption();
        return g_subprocess_get_if_exited(child) ? g_subprocess_get_exit_status(child)
                                                 : 128 + g_subprocess_get_term_sig(child);
    }

private:
    // The cancellable does not tell why it was cancelled, so the token is asked. When time ran out
    // as well, `stopped` wins.
    [[nodiscard]] tl::unexpected<Error> interruption() const
    {
        return stop_.stop_requested() ? failure(Error::Kind::stopped, ECANCELED)
                                      : failure(Error::Kind::timed_out, ETIME);
    }

    std::stop_token stop_;
    glib::Cancellable cancellable_;
    // Declared last, so that it starts after the members it uses, and is stopped and joined before
    // they go. Its thread holds `this`, so a Watchdog must stay where it was made.
    std::jthread timer_;
};

/// Ours keeps what we write to ourselves; what the programs that we start write for the user, such as a
/// browser's downloads or a file manager's new folders, takes the user's own.
void give_umask_back(gpointer mask)
{
    ::umask(static_cast<mode_t>(GPOINTER_TO_UINT(mask)));
}

void give_umask_back_in_own_session(gpointer mask)
{
    give_umask_back(mask);
    ::setsid();
}

// The mask travels inside the pointer itself, so there is nothing to allocate or free for the
// child's setup.
Launcher make_launcher(int flags, bool own_session = false)
{
    Launcher launcher{g_subprocess_launcher_new(static_cast<GSubprocessFlags>(flags))};
    // Read here, since the child may do nothing but what is safe between fork and exec.
    g_subprocess_launcher_set_child_setup(launcher.get(),
                                          own_session ? give_umask_back_in_own_session : give_umask_back,
                                          GUINT_TO_POINTER(files::users_umask()), nullptr);
    return launcher;
}

/// GIO closes our descriptors in the child, and reaps it whenever it ends.
Outcome<Subprocess> spawn(const Launcher& launcher, const Command& command)
{
    if (command.empty() || command.front().empty())
        return failure(Error::Kind::not_found, ENOENT);

    // The pointers borrow from `command`, which outlives the call; the null pointer at the end
    // marks where the list stops.
    std::vector<const char*> arguments;
    for (const auto& argument : command) {
        // The child would see only what stands before a NUL.
        if (text::contains(argument, {"\0", 1}))
            return failure(Error::Kind::failed, EINVAL);
        arguments.push_back(argument.c_str());
    }
    arguments.push_back(nullptr);

    glib::Error error;
    Subprocess child{g_subprocess_launcher_spawnv(launcher.get(), arguments.data(), error.out())};
    if (child)
        return child;
    const bool missing = error.is(G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT);
    return fail(Error{missing ? Error::Kind::not_found : Error::Kind::failed, error.message()});
}

Outcome<Subprocess> spawn_detached(const Command& command)
{
    const auto launcher = make_launcher(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE, true);
    return spawn(launcher, command);
}

// This wait has no cancellable, so it lasts until the child is gone; one that has already ended
// costs no time. The reference goes last, since both calls need it.
void kill_and_reap(GSubprocess* child)
{
    g_subprocess_force_exit(child);
    g_subprocess_wait(child, nullptr, nullptr);
    g_object_unref(child);
}

/// A child that does not outlive its owner.
using Owned = Handle<GSubprocess, kill_and_reap>;

// The descriptor still belongs to the stream, and so to the child's object, which has to outlive
// the result.
pollfd readable(GInputStream* pipe)
{
    return {g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(pipe)), POLLIN};
}

/// Takes what a pipe has ready. At its end the pipe gets the descriptor -1, which `poll` passes over.
Outcome<> take(pollfd& pipe, std::string& bytes)
{
    std::array<char, 65'536> block;
    // Reads one block at most. A read that a signal interrupts takes nothing and is no failure:
    // the caller's loop waits and comes again.
    const auto count = ::read(pipe.fd, block.data(), block.size());
    if (count > 0)
        bytes.append(block.data(), count);
    else if (count == 0)
        pipe.fd = -1;
    else if (errno != EINTR)
        return failure(Error::Kind::failed, errno);
    return {};
}

} // namespace

Outcome<Finished> run(const Command& command, Duration limit, const std::stop_token& stop, std::size_t most_bytes)
{
    const auto pipes = G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE;
    const Owned child{TRY(spawn(make_launcher(pipes), command)).release()};
    const Watchdog watchdog{limit, stop};

    // Both pipes together: a child that fills one of them writes no more to the other.
    Finished finished;
    auto output = readable(g_subprocess_get_stdout_pipe(child.get()));
    auto errors = readable(g_subprocess_get_stderr_pipe(child.get()));
    while (output.fd >= 0 || errors.fd >= 0) {
        TRY(watchdog.await(output, errors));
        if (output.revents != 0)
            TRY(take(output, finished.output));
        if (errors.revents != 0)
            TRY(take(errors, finished.errors));
        // Checked after each block, so the output overshoots `most_bytes` by 65,536 bytes at most.
        if (finished.output.size() > most_bytes)
            return too_much_output();
        // Errors are cut but still read, or the child could block on a full pipe. Without `min`,
        // `resize` would pad a short text with NULs.
        finished.errors.resize(std::min(finished.errors.size(), most_bytes));
    }
    // A child may close both pipes and work on, so its exit is awaited too, under the same limit.
    finished.status = TRY(watchdog.await_exit(child.get()));
    return finished;
}

Outcome<> start_detached(const Command& command)
{
    TRY(spawn_detached(command));
    return {};
}

Outcome<std::optional<int>> launch(const Command& command, Duration moment, const std::stop_token& stop)
{
    const auto child = TRY(spawn_detached(command));
    const auto status = Watchdog{moment, stop}.await_exit(child.get());
    // Running out of time and being stopped both give none; only a failed start is an error.
    return status ? std::optional{*status} : std::nullopt;
}

// Members are destroyed in reverse order: our end of the input closes first, then `process` is
// killed. `output` does not own its descriptor, which lives as long as `process`.
struct Child::State {
    Owned process;
    FileDescriptor input;
    pollfd output;
    // Bytes taken from the pipe but not yet handed out as a line; they stay from one call to the
    // next.
    std::string unread;
};

Child::Child(std::unique_ptr<State> state) : state_{std::move(state)} {}
// Defined here because the header knows `State` only by name, and `unique_ptr` needs the whole
// type to destroy it.
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;
Child::~Child() = default;

Outcome<Child> Child::start(const Command& command)
{
    // The input is a socket because, unlike a pipe, that can be written without risking a SIGPIPE.
    std::array<int, 2> ends{};
    // Close-on-exec matters for our end: a copy in another child would keep the input open after
    // we close ours.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return failure(Error::Kind::failed, errno);
    auto state = std::make_unique<State>();
    state->input = FileDescriptor{ends[0]};

    const auto launcher = make_launcher(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    // The launcher owns the child's end from here on and closes our copy when it goes, also when
    // the start fails.
    g_subprocess_launcher_take_stdin_fd(launcher.get(), ends[1]);
    state->process.reset(TRY(spawn(launcher, command)).release());
    state->output = readable(g_subprocess_get_stdout_pipe(state->process.get()));
    return Child{std::move(state)};
}

Outcome<> Child::write_line(std::string_view line, Deadline deadline, const std::stop_token& stop)
{
    const Watchdog watchdog{deadline, stop};
    const auto whole = std::string{line} + '\n';
    // `send` may take only part of the line, and the rest goes round again. After a time-out the
    // child may hold just the beginning of it.
    for (std::string_view rest = whole; !rest.empty();) {
        TRY(watchdog.await({state_->input.get(), POLLOUT}));
        const auto count = ::send(state_->input.get(), rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0)
            rest.remove_prefix(count);
        else if (errno == EPIPE || errno == ECONNRESET)
            return failure(Error::Kind::ended, errno);
        else if (errno != EAGAIN && errno != EINTR)
            return failure(Error::Kind::failed, errno);
    }
    return {};
}

Outcome<std::string> Child::read_line(Deadline deadline, const std::stop_token& stop, std::size_t most_bytes)
{
    // Checked first, or a child that never stops talking would hold a caller who skips its lines.
    if (std::chrono::steady_clock::now() >= deadline)
        return failure(Error::Kind::timed_out, ETIME);

    const Watchdog watchdog{deadline, stop};
    auto& unread = state_->unread;
    auto end = unread.find('\n');
    while (end == std::string::npos && state_->output.fd >= 0 && unread.size() <= most_bytes) {
        const auto searched = unread.size();
        TRY(watchdog.await(state_->output));
        TRY(take(state_->output, unread));
        // Only the new bytes are searched, as those before them held no line feed.
        end = unread.find('\n', searched);
    }
    // Lines already held are handed out even after the pipe has ended; `ended` comes once nothing
    // is left.
    if (unread.empty())
        return failure(Error::Kind::ended, EPIPE);

    // Without a line feed `end` is `npos`, and this takes all that is left: the last line of a
    // child that did not finish it.
    auto line = unread.substr(0, end);
    // The line stays in `unread`, so asking again with the same bound fails again.
    if (line.size() > most_bytes)
        return too_much_output();
    // The carriage return goes after this, as the count needs it: for `ok\r\n` the line has 3
    // bytes, 4 are erased, and `ok` is returned.
    unread.erase(0, line.size() + 1);
    if (end != std::string::npos && line.ends_with('\r'))
        line.pop_back();
    return line;
}

// Takes the state out, so the object must not be used afterwards. Output is no longer read here: a
// child with more to write than the pipe holds stays blocked until it is killed.
void Child::finish(Duration grace, const std::stop_token& stop) &&
{
    const auto state = std::move(state_);
    state->input = {};
    // The result does not matter, since `state` kills what still runs when it goes, right after
    // this.
    std::ignore = Watchdog{grace, stop}.await_exit(state->process.get());
}

} // namespace keldora::process
