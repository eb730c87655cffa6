#pragma once

/// A program that a bench starts, with what it costs while it runs.

#include "base/process.hpp"
#include "ratio.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace keldora::bench {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// A program, together with every process that it starts.
class Running {
public:
    explicit Running(process::Command command) : child_{start(std::move(command))}, pid_{next_line()} {}

    ~Running()
    {
        kill(std::stoi(pid_), SIGTERM);
        std::move(child_).finish(10s);
    }

    /// Waits for a line of the timing log, and gives the milliseconds since the start.
    double await(std::string_view stage)
    {
        while (!next_line().starts_with(stage)) {
        }
        return std::chrono::duration<double, std::milli>{Steady::now() - started_}.count();
    }

    /// PSS, in which a page that several processes share counts once.
    [[nodiscard]] double megabytes() const
    {
        double kilobytes = 0;
        for (const auto& process : family_of(pid_))
            kilobytes += number_in(process / "smaps_rollup", "Pss:");
        return kilobytes / 1024;
    }

    /// What each kind of process holds alone, by its name (the program's own and the page's): the pages that it
    /// has written, and with `clean` also those of files that it alone has mapped.
    [[nodiscard]] std::map<std::string, double> megabytes_by_name(bool clean = false) const
    {
        std::map<std::string, double> megabytes;
        for (const auto& process : family_of(pid_)) {
            std::ifstream named{process / "comm"};
            std::string name;
            std::getline(named, name);
            const auto rollup = process / "smaps_rollup";
            megabytes[name] +=
                (number_in(rollup, "Private_Dirty:") + (clean ? number_in(rollup, "Private_Clean:") : 0)) / 1024;
        }
        return megabytes;
    }

    /// How often each of the threads that live now has gone to sleep, and so how often it was woken.
    [[nodiscard]] std::map<fs::path, double> wake_ups() const
    {
        std::map<fs::path, double> counts;
        for (const auto& process : family_of(pid_))
            for (const auto& thread : threads_of(process))
                counts[thread] = number_in(thread.path() / "status", "voluntary_ctxt_switches:");
        return counts;
    }

private:
    static process::Child start(process::Command command)
    {
        command.insert(command.begin(), {"sh", "-c", R"(echo $$; exec "$@" 2>&1)", "sh"});
        return process::Child::start(command).value();
    }

    static fs::directory_iterator threads_of(const fs::path& process)
    {
        std::error_code gone;
        return {process / "task", gone};
    }

    static std::vector<fs::path> family_of(const std::string& pid)
    {
        std::vector<fs::path> family{fs::path{"/proc"} / pid};
        for (std::size_t next = 0; next < family.size(); ++next)
            for (const auto& thread : threads_of(family[next])) {
                std::ifstream children{thread.path() / "children"};
                for (std::string child; children >> child;)
                    family.push_back(fs::path{"/proc"} / child);
            }
        return family;
    }

    std::string next_line() { return child_.read_line(Steady::now() + 1min, {}).value(); }

    Steady::time_point started_ = Steady::now();
    process::Child child_;
    std::string pid_;
};

/// Starts the bench again on a screen, a session bus and a home of its own, with "--measure", and keeps only the
/// table's rows of what it prints.
constexpr const char* on_own_desktop = R"(
    HOME=$(mktemp -d) && trap 'rm -rf "$HOME"' EXIT
    env -i PATH="$PATH" HOME="$HOME" XDG_RUNTIME_DIR="$HOME" LANG=C.UTF-8 NO_AT_BRIDGE=1 KELDORA_TIMING=1 \
        ${KELDORA_BENCH_QUICK:+KELDORA_BENCH_QUICK=1} \
        xvfb-run -a -s '-screen 0 1600x1000x24' dbus-run-session "$0" --measure 2>&1 | grep '^|')";

/// The `main` of a bench that starts the programs beside it: `measure` runs on a desktop of its own.
template <class Measure>
int measure_on_own_desktop(int argc, Measure measure)
{
    const auto self = fs::read_symlink("/proc/self/exe");
    if (argc == 1)
        return execlp("sh", "sh", "-c", on_own_desktop, self.c_str(), nullptr);
    measure(self.parent_path());
    return 0;
}

} // namespace keldora::bench
