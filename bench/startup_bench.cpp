// What Keldora's start and its rest cost, beside a WebKitGTK window that does nothing.

#include "base/process.hpp"
#include "desktop/pages/sandbox.hpp"
#include "ratio.hpp"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace keldora::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

const int starts = runs_of(5);
const auto idle_time = quick() ? 1s : 30s;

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

/// Several starts of one program.
class Starts {
public:
    void add(const process::Command& command)
    {
        Running program{command};
        milliseconds_.insert(program.await("first paint"));
        std::this_thread::sleep_for(2s);
        megabytes_.insert(program.megabytes());
    }

    /// The median, which one start that happens to be lucky or unlucky does not move.
    [[nodiscard]] double milliseconds() const { return *std::next(milliseconds_.begin(), milliseconds_.size() / 2); }
    /// The worst, since another WebKit that happens to run only ever takes over a share.
    [[nodiscard]] double megabytes() const { return *megabytes_.rbegin(); }

private:
    std::multiset<double> milliseconds_;
    std::multiset<double> megabytes_;
};

double idle_wake_ups(process::Command command)
{
    command.emplace_back("--hidden");
    Running program{command};
    program.await("content ready");
    // For a while after a page has loaded, WebKit collects garbage and ends spare threads.
    std::this_thread::sleep_for(idle_time);
    auto before = program.wake_ups();
    std::this_thread::sleep_for(idle_time);

    double count = 0;
    for (const auto& [thread, after] : program.wake_ups())
        count += after - before[thread];
    return count;
}

void measure(const fs::path& programs)
{
    const auto keldora = programs / "keldora";
    process::Command bare{programs / "bare_window"};
    if (desktop::can_sandbox())
        bare.emplace_back("--sandbox");

    Starts ours;
    Starts reference;
    for (int start = 0; start < starts; ++start) {
        ours.add({keldora, "--demo"});
        reference.add(bare);
    }
    report({"First paint of the demo, against a bare webview, median of five", ours.milliseconds(),
            reference.milliseconds(), "ms", 1.2});
    report({"Memory of all its processes, likewise", ours.megabytes(), reference.megabytes(), "MB", 1.35});
    report({"Wake-ups in 30 s, hidden and idle, likewise", idle_wake_ups({keldora}), idle_wake_ups(bare), "", 1.5});
}

/// Starts this program again on a screen, a session bus and a home of its own.
constexpr const char* on_own_desktop = R"(
    HOME=$(mktemp -d) && trap 'rm -rf "$HOME"' EXIT
    env -i PATH="$PATH" HOME="$HOME" XDG_RUNTIME_DIR="$HOME" LANG=C.UTF-8 NO_AT_BRIDGE=1 KELDORA_TIMING=1 \
        ${KELDORA_BENCH_QUICK:+KELDORA_BENCH_QUICK=1} \
        xvfb-run -a -s '-screen 0 1600x1000x24' dbus-run-session "$0" --measure 2>&1 | grep '^|')";

} // namespace
} // namespace keldora::bench

int main(int argc, char**)
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    if (argc == 1)
        return execlp("sh", "sh", "-c", keldora::bench::on_own_desktop, self.c_str(), nullptr);
    keldora::bench::measure(self.parent_path());
}
