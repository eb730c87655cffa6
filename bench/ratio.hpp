#pragma once

/// The frame of `./dev bench`. A figure is always set against a reference taken in the same run,
/// so that it says the same on a fast machine as on a slow one.

#include <fmt/core.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

namespace keldora::bench {

/// A quick run, as `./dev test benches` makes with KELDORA_BENCH_QUICK set, only shows that each bench runs
/// and prints its rows: it does little work, once, and its figures say nothing.
[[nodiscard]] inline bool quick()
{
    static const bool is_quick = std::getenv("KELDORA_BENCH_QUICK") != nullptr;
    return is_quick;
}

/// An amount of work, such as a number of mails or records: a twentieth of it in a quick run.
[[nodiscard]] inline std::size_t sized(std::size_t amount)
{
    return quick() ? std::max<std::size_t>(amount / 20, 2) : amount;
}

/// A number of runs: one in a quick run.
[[nodiscard]] inline int runs_of(int runs)
{
    return quick() ? 1 : runs;
}

/// The wall time of `work` in milliseconds: the best of several runs, since noise only ever adds.
template <class Work>
[[nodiscard]] double milliseconds(Work&& work, int runs = 5)
{
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs_of(runs); ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

/// The processor time that the whole process has taken so far, in all its threads, user and system, in milliseconds.
[[nodiscard]] inline double processor_milliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds_of = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000 + static_cast<double>(time.tv_usec) / 1000;
    };
    return milliseconds_of(usage.ru_utime) + milliseconds_of(usage.ru_stime);
}

/// The time that one run of some work took, on the wall and of the processors.
struct Timing {
    double wall = std::numeric_limits<double>::infinity();
    double processor = std::numeric_limits<double>::infinity();
};

/// The best wall time and the least processor time of `runs` runs of `work`, each in milliseconds. Unlike the wall
/// time, the processor time hardly moves with the machine's load, since waiting for a turn costs none.
template <class Work>
[[nodiscard]] Timing timing(Work&& work, int runs = 5)
{
    Timing best;
    for (int run = 0; run < runs_of(runs); ++run) {
        const double processor_before = processor_milliseconds();
        const double wall = milliseconds(work, 1);
        best.wall = std::min(best.wall, wall);
        best.processor = std::min(best.processor, processor_milliseconds() - processor_before);
    }
    return best;
}

/// The number after `field` in a file of /proc.
[[nodiscard]] inline double number_in(const std::string& file, std::string_view field)
{
    std::ifstream stream{file};
    for (std::string word; stream >> word && word != field;) {
    }
    double number = 0;
    stream >> number;
    return number;
}

/// One line of /proc/self/status in megabytes: "VmRSS:" for the memory held now, "VmHWM:" for its peak.
[[nodiscard]] inline double megabytes(std::string_view field)
{
    return number_in("/proc/self/status", field) / 1024;
}

/// One row of the table. For a fixed budget, the budget is the reference and the goal is 1.
struct Row {
    std::string what;
    double measured = 0;
    double reference = 0;
    std::string_view unit = "ms";
    double goal = 1; ///< The highest ratio that passes.
};

/// Every row measures a cost, which can't be below nothing: such a figure tells of a fault in the measuring.
[[nodiscard]] inline std::string_view verdict(double ratio, double goal)
{
    if (ratio < 0)
        return "UNSURE";
    return ratio <= goal ? "met" : "MISSED";
}

inline void report(const Row& row)
{
    const double ratio = row.measured / row.reference;
    fmt::print("| {0} | {1:.2f} {3} | {2:.2f} {3} | {4:.2f} | {5} | {6} |\n", row.what, row.measured, row.reference,
               row.unit, ratio, row.goal, verdict(ratio, row.goal));
    std::fflush(stdout);
}

} // namespace keldora::bench
