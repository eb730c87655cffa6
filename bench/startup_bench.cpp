// What Keldora's start and its rest cost, beside a WebKitGTK window that does nothing.

#include "data_folder.hpp"
#include "desktop/pages/sandbox.hpp"
#include "running.hpp"

#include <iterator>
#include <set>
#include <thread>

namespace keldora::bench {
namespace {

const int starts = runs_of(5);
const auto idle_time = quick() ? 1s : 30s;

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

    // A user's start shows the first view that the start before it kept; the demo keeps none.
    const DataFolder user_folder{24};
    const process::Command user{"env", "KELDORA_DATA_DIR=" + user_folder.path.string(), keldora};
    Starts{}.add(user);

    Starts demo;
    Starts users;
    Starts reference;
    for (int start = 0; start < starts; ++start) {
        demo.add({keldora, "--demo"});
        users.add(user);
        reference.add(bare);
    }
    report({"First paint of the demo, against a bare webview, median of five", demo.milliseconds(),
            reference.milliseconds(), "ms", 1.1});
    report({"First paint of a user's 24 records, from the view that the last start kept, likewise",
            users.milliseconds(), reference.milliseconds(), "ms", 1.1});
    report({"Memory of all its processes, likewise", demo.megabytes(), reference.megabytes(), "MB", 1.35});
    report({"Wake-ups in 30 s, hidden and idle, likewise", idle_wake_ups({keldora}), idle_wake_ups(bare), "", 1.5});
}

} // namespace
} // namespace keldora::bench

int main(int argc, char**)
{
    return keldora::bench::measure_on_own_desktop(argc, keldora::bench::measure);
}
