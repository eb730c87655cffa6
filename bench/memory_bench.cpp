// What Keldora holds for each record that it keeps, beside what it holds with none.

#include "data_folder.hpp"
#include "running.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace keldora::bench {
namespace {

const int records = static_cast<int>(sized(20'000));
const int starts = runs_of(3);
/// Long enough for the first state pass, the widget's snapshot and the page's own work to be over.
const auto settling = quick() ? 1s : 10s;

/// The memory of all the program's processes once it has shown the records of `folder` and come to rest: the
/// least of several starts, since another program that happens to run only ever adds a share.
double settled_megabytes(const fs::path& program, const DataFolder& folder)
{
    std::vector<double> held(static_cast<std::size_t>(starts));
    for (double& megabytes : held) {
        Running running{{"env", "KELDORA_DATA_DIR=" + folder.path.string(), program}};
        running.await("first paint");
        std::this_thread::sleep_for(settling);
        megabytes = running.megabytes();
    }
    return *std::ranges::min_element(held);
}

void measure(const fs::path& programs)
{
    const auto keldora = programs / "keldora";
    const double empty = settled_megabytes(keldora, DataFolder{0});
    const double full = settled_megabytes(keldora, DataFolder{records});
    report({"Memory of all its processes with 20,000 records, above none, per record", (full - empty) * 1024 / records,
            2, "KB", 1});
}

} // namespace
} // namespace keldora::bench

int main(int argc, char**)
{
    return keldora::bench::measure_on_own_desktop(argc, keldora::bench::measure);
}
