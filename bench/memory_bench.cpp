// What Keldora holds for each record that it keeps, beside what it holds with none.

#include "engine/opening.hpp"
#include "running.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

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

/// A data folder as an onboarded user's, holding `count` records written by the store. Half are subscriptions
/// and one in ten is dismissed, and each carries the text that a find from mail has.
class DataFolder {
public:
    explicit DataFolder(int count)
    {
        remove_all(path);
        auto store = engine::open_store(path).value();
        const SystemClock clock;
        const auto filled = store.transaction([&]() -> store::StoreResult<> {
            for (int number = 0; number < count; ++number)
                TRY(store::save_trial(store, record(number, clock)));
            return store::save_settings(store, {.onboarded = true, .subscriptions = true});
        });
        if (!filled)
            throw std::logic_error{"the data folder was not filled"};
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    ~DataFolder() { remove_all(path); }

    fs::path path = fs::temp_directory_path() / fmt::format("keldora-memory-{}", ::getpid());

private:
    static Trial record(int number, const SystemClock& clock)
    {
        auto trial = core::new_trial(fmt::format("Service {}", number), "Thunderbird", clock.utc_now());
        trial.kind = number % 2 == 0 ? TrialKind::subscription : TrialKind::trial;
        trial.status = number % 10 == 5 ? Status::dismissed : Status::active;
        trial.account_hint = "me@home.example";
        trial.source_message_id = fmt::format("<{}.receipt@service{}.example>", number, number);
        trial.subject = fmt::format("Your Service {} free trial has started", number);
        trial.ends_on = clock.today() + Days{number * 7 % 60};
        trial.price_minor = 999;
        trial.currency = "EUR";
        trial.cancel_url = fmt::format("https://service{}.example/account/cancel", number);
        trial.confidence = 0.8;
        return trial;
    }
};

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
