#pragma once

/// A data folder that a bench starts Keldora on.

#include "engine/opening.hpp"
#include "running.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <fmt/core.h>

#include <stdexcept>

namespace keldora::bench {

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

    fs::path path = fs::temp_directory_path() / fmt::format("keldora-bench-{}-{}", ::getpid(), count_++);

private:
    static inline int count_ = 0;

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

} // namespace keldora::bench
