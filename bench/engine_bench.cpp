/// The first scan of a mailbox, against GMime alone; and how a scan and the pages' state grow.

#include "base/glib.hpp"
#include "connectors/secrets.hpp"
#include "engine/opening.hpp"
#include "engine/scanner.hpp"
#include "generated_mail.hpp"
#include "profile.hpp"
#include "ratio.hpp"
#include "store/documents.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gmime/gmime.h>

#include <fstream>
#include <stdexcept>

namespace keldora::bench {
namespace {

const SystemClock clock;
constexpr int most_records = 2'000;

Profile mailbox_of(std::size_t mails)
{
    return Profile{[mails](std::ostream& file) {
        for (std::size_t number = 0; number < mails; ++number)
            file << generated_mail(number, clock.today() - Days{1 + (mails - number) * 360 / mails});
    }};
}

/// Parses every message and turns each of its text parts into UTF-8.
void decode_with_gmime(const Profile& profile)
{
    const glib::Object<GMimeStream> file{g_mime_stream_fs_open(profile.inbox.c_str(), O_RDONLY, 0, nullptr)};
    const glib::Object<GMimeParser> parser{g_mime_parser_new_with_stream(file.get())};
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
    g_mime_parser_set_persist_stream(parser.get(), false);
    const auto decode = [](GMimeObject* /*parent*/, GMimeObject* part, gpointer /*data*/) {
        if (GMIME_IS_TEXT_PART(part))
            g_free(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
    };
    while (!g_mime_parser_eos(parser.get())) {
        const glib::Object<GMimeMessage> message{g_mime_parser_construct_message(parser.get(), nullptr)};
        g_mime_message_foreach(message.get(), decode, nullptr);
    }
}

/// As in the application: into a database file, with the state built anew after every change. `sync`
/// stands in for the way the store syncs its commits.
void first_scan(const Profile& profile, std::string_view sync = {})
{
    const auto folder = profile.root / "data";
    remove_all(folder);
    ::setenv("KELDORA_THUNDERBIRD_ROOT", profile.root.c_str(), 1);
    MemorySecrets secrets;
    NoJudge judge;
    std::optional<Engine> engine;
    const auto refresh = [&] { benchmark::DoNotOptimize(json::write(engine->ui_state().value())); };
    auto store = engine::open_store(folder).value();
    if (!sync.empty() && !store.execute(fmt::format("PRAGMA synchronous = {}", sync)))
        throw std::logic_error{"the store's syncing was not changed"};
    engine.emplace(std::move(store), Engine::Setup{clock, secrets, refresh});
    engine->save_settings({.subscriptions = true}).value();

    Scanner scanner{*engine, judge, scan::real_sources(folder, clock)};
    scanner.scan_task(engine->connect_source({.kind = "thunderbird"}, {}, {}).value(), {});
    if (const auto state = engine->ui_state().value(); state.paid.empty() || !state.last_scan_at)
        throw std::logic_error{"the mailbox was not read"};
}

/// The highest memory of the process since the last call, in megabytes.
double peak_since_last()
{
    const double peak = megabytes("VmHWM:");
    // Lets the next figure count from the memory held now.
    std::ofstream{"/proc/self/clear_refs"} << "5";
    return peak;
}

void scans()
{
    double large = 0;
    double large_peak = 0;
    double gmime = 0;
    double unsynced = 0;
    {
        const auto profile = mailbox_of(10'000);
        peak_since_last();
        large = milliseconds([&] { first_scan(profile); });
        large_peak = peak_since_last();
        g_mime_init();
        gmime = milliseconds([&] { decode_with_gmime(profile); });
        unsynced = milliseconds([&] { first_scan(profile, "NORMAL"); });
    }
    report({"First scan of 10,000 mails, against GMime alone", large, gmime, "ms", 1});
    report({"Peak memory of that scan, against its budget", large_peak, 200, "MB", 1});
    report({"That scan, syncing each commit, against syncing only checkpoints", large, unsynced, "ms", 1.5});

    const auto profile = mailbox_of(100'000);
    peak_since_last();
    const double huge = milliseconds([&] { first_scan(profile); }, 2);
    const double huge_peak = peak_since_last();
    report({"First scan of 100,000 mails, against 10,000", huge, large, "ms", 11});
    report({"Peak memory of that scan, against 10,000's", huge_peak, large_peak, "MB", 1.5});
}

/// Half are subscriptions with a year of payments, and one in ten is dismissed.
double state_of(int records)
{
    auto store = store::open(store::in_memory).value();
    std::vector<Paid> paid;
    for (int number = 0; number < records; ++number) {
        auto record = core::new_trial(fmt::format("Service {}", number), "Thunderbird", clock.utc_now());
        record.kind = number % 2 == 0 ? TrialKind::subscription : TrialKind::trial;
        record.status = number % 10 == 5 ? Status::dismissed : Status::active;
        record.ends_on = clock.today() + Days{number * 7 % 60};
        record.price_minor = 999;
        record.currency = "EUR";
        store::save_trial(store, record).value();
        for (int month = 0; month < 12 && record.kind == TrialKind::subscription; ++month)
            paid.push_back({record.service, {}, clock.today() - Days{month * 30}, {999, "EUR"}});
    }
    if (!store::save_document(store, "paid", paid) ||
        !store::save_settings(store, {.subscriptions = true, .offers = true}))
        throw std::logic_error{"the store was not filled"};

    MemorySecrets secrets;
    Engine engine{std::move(store), {clock, secrets}};
    // Every size is timed over the same amount of work, since a short run escapes noise more easily.
    const int rounds = most_records / records;
    const auto build = [&] {
        for (int round = 0; round < rounds; ++round)
            benchmark::DoNotOptimize(json::write(engine.ui_state().value()));
    };
    return milliseconds(build, 30) / rounds;
}

} // namespace
} // namespace keldora::bench

int main()
{
    using namespace keldora::bench;
    scans();
    report({"The pages' state of 2,000 records, against 200", state_of(most_records), state_of(most_records / 10), "ms",
            12});
}
