#pragma once

/// Other programs, run as child processes. No shell is involved, a child inherits none of our
/// descriptors, and none is left behind as a zombie. Time limits are real time, without suspends.

#include "base/calendar.hpp"
#include "base/result.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::process {

/// The program, then its arguments. A program named without a "/" is looked for on `PATH`.
using Command = std::vector<std::string>;

using Deadline = std::chrono::steady_clock::time_point;

struct Error {
    enum class Kind {
        not_found, ///< There is no such program.
        timed_out,
        stopped, ///< Our own task was asked to stop.
        ended,   ///< The child no longer listens, or has nothing more to say.
        failed,
    };

    Kind kind = Kind::failed;
    std::string message; ///< The system's description, to go into a sentence of the caller's.
};

template <class T = void>
using Outcome = Result<T, Error>;

/// The most that is held of a child's output, so that a runaway cannot take our memory.
inline constexpr std::size_t most_output = 64 << 20;

struct Finished {
    int status = 0; ///< The exit status; for a child that a signal ended, 128 and the signal's number.
    std::string output;
    std::string errors;
};

/// Runs a program to its end, with empty input. It is killed when it takes longer than `limit`, writes
/// more than `most_bytes` to its output, or we are stopped. Errors beyond `most_bytes` are dropped.
[[nodiscard]] Outcome<Finished> run(const Command& command, Duration limit, const std::stop_token& stop,
                                    std::size_t most_bytes = most_output);

/// Starts a program in a session of its own, without input or output. It may outlive us.
[[nodiscard]] Outcome<> start_detached(const Command& command);

/// Likewise, but waits a moment for its exit status. None when it is still running then, as it may.
[[nodiscard]] Outcome<std::optional<int>> launch(const Command& command, Duration moment, const std::stop_token& stop);

/// A running program that we talk to in lines. What it writes to standard error is discarded, and it
/// is killed if it still runs when this object goes.
class Child {
public:
    [[nodiscard]] static Outcome<Child> start(const Command& command);

    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    ~Child();

    /// Adds the line feed. A child that has gone gives `ended`, never a SIGPIPE.
    [[nodiscard]] Outcome<> write_line(std::string_view line, Deadline deadline, const std::stop_token& stop);

    /// The next line without its line ending, or `ended`. A read that timed out loses nothing.
    [[nodiscard]] Outcome<std::string> read_line(Deadline deadline, const std::stop_token& stop,
                                                 std::size_t most_bytes = most_output);

    /// Closes the child's input, gives it `grace` to leave by itself, and kills it if it has not.
    void finish(Duration grace, const std::stop_token& stop = {}) &&;

private:
    struct State;

    explicit Child(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace keldora::process
