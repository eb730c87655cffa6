// What Keldora holds for each record that it keeps, beside what it holds with none.

#include "data_folder.hpp"
#include "running.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace keldora::bench {
namespace {

const int records = static_cast<int>(sized(20'000));
const int starts = runs_of(3);
/// Long enough for the first state pass, the widget's snapshot and the page's own work to be over.
const auto settling = quick() ? 1s : 10s;

using Shares = std::map<std::string, double>;

/// What a start held: what its processes wrote, and that with the clean pages of the files that they alone map.
struct Held {
    Shares written;
    Shares with_clean;
};

double total_of(const Shares& shares)
{
    double total = 0;
    for (const auto& [name, megabytes] : shares)
        total += megabytes;
    return total;
}

/// The memory of each of the program's processes once it has shown the records of `folder` and come to rest, in
/// the start that held the least: another program that happens to run only ever adds a share.
///
/// What counts is what the processes have written: the records, the pages' objects, the allocators' arenas. The
/// clean pages of a library count as a process's own only while no other process on the machine has touched them,
/// so they came and went by up to 18 MB between two starts alike, whatever the records; they are printed apart.
Held settled_megabytes(const fs::path& program, const DataFolder& folder)
{
    std::vector<Held> held(static_cast<std::size_t>(starts));
    for (Held& start : held) {
        Running running{{"env", "KELDORA_DATA_DIR=" + folder.path.string(), program}};
        running.await("first paint");
        std::this_thread::sleep_for(settling);
        start = {running.megabytes_by_name(), running.megabytes_by_name(true)};
    }
    return *std::ranges::min_element(held, {}, [](const Held& start) { return total_of(start.written); });
}

void measure(const fs::path& programs)
{
    const auto keldora = programs / "keldora";
    const auto empty = settled_megabytes(keldora, DataFolder{0});
    const auto full = settled_megabytes(keldora, DataFolder{records});
    const auto per_record = [](double megabytes) { return megabytes * 1024 / records; };
    report({"Memory that all its processes wrote with 20,000 records, above none, per record",
            per_record(total_of(full.written) - total_of(empty.written)), 2, "KB", 1});
    // Which process holds it tells where to look.
    for (const auto& [name, megabytes] : full.written) {
        const auto none = empty.written.find(name);
        fmt::print("| Of which its processes named {} | {:.2f} KB | | | | |\n", name,
                   per_record(megabytes - (none == empty.written.end() ? 0 : none->second)));
    }
    fmt::print("| With the clean pages that they alone map, which other programs move | {:.2f} KB | | | | |\n",
               per_record(total_of(full.with_clean) - total_of(empty.with_clean)));
}

} // namespace
} // namespace keldora::bench

int main(int argc, char**)
{
    return keldora::bench::measure_on_own_desktop(argc, keldora::bench::measure);
}
