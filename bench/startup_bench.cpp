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

/// Starts a program with the arguments after it, in a cache that no start before it has used.
constexpr const char* with_a_cache_of_its_own = R"sh(export XDG_CACHE_HOME="$(mktemp -d -p "$HOME")"; exec "$@")sh";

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

    // A user's start shows the first view that the start before it kept, and a demo the one that an earlier demo
    // kept in the cache. A demo's first start, with a cache of its own, has none to show.
    const DataFolder user_folder{24};
    const process::Command user{"env", "KELDORA_DATA_DIR=" + user_folder.path.string(), keldora};
    const process::Command demo_start{keldora, "--demo"};
    const process::Command first_demo{"sh", "-c", with_a_cache_of_its_own, "sh", keldora, "--demo"};
    Starts{}.add(user);
    Starts{}.add(demo_start);

    Starts demo;
    Starts first_demos;
    Starts users;
    Starts reference;
    for (int start = 0; start < starts; ++start) {
        demo.add(demo_start);
        first_demos.add(first_demo);
        users.add(user);
        reference.add(bare);
    }
    report({"First paint of the demo, from the frame that an earlier demo kept, against a bare webview, median of five",
            demo.milliseconds(), reference.milliseconds(), "ms", 1.1});
    report({"First paint of a demo's first start, with no frame kept, likewise", first_demos.milliseconds(),
            reference.milliseconds(), "ms", 1.1});
    report({"First paint of a user's 24 records, from the view that the last start kept, likewise",
            users.milliseconds(), reference.milliseconds(), "ms", 1.1});
    report({"Memory of all its processes, likewise", first_demos.megabytes(), reference.megabytes(), "MB", 1.35});
    report({"Wake-ups in 30 s, hidden and idle, likewise", idle_wake_ups({keldora}), idle_wake_ups(bare), "", 1.5});
}

} // namespace
} // namespace keldora::bench

int main(int argc, char**)
{
    return keldora::bench::measure_on_own_desktop(argc, keldora::bench::measure);
}
