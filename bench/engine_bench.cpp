/// The first scan of a mailbox, against GMime alone; and how a scan and the pages' state grow.

#include "base/glib.hpp"
#include "connectors/secrets.hpp"
#include "engine/opening.hpp"
#include "engine/scanner.hpp"
#include "engine/state_text.hpp"
#include "generated_mail.hpp"
#include "profile.hpp"
#include "ratio.hpp"
#include "store/documents.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <malloc.h>

#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

namespace keldora::bench {
namespace {

const SystemClock clock;
constexpr int most_records = 2'000;

/// A year of mail, in mailboxes that share no text. The patterns keep what they have learnt of the text that they
/// matched, so a mailbox read a second time in one process is read faster than a first scan ever is: each scan that
/// is timed reads mail that none before it read.
class Mailboxes {
public:
    [[nodiscard]] Profile next(std::size_t mails)
    {
        return Profile{[mails, first = std::exchange(next_, next_ + mails)](std::ostream& file) {
            for (std::size_t index = 0; index < mails; ++index)
                file << generated_mail(first + index, clock.today() - Days{1 + (mails - index) * 360 / mails});
        }};
    }

private:
    std::size_t next_ = 0;
};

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

/// As in the application: into a database file, with the state built anew whenever the pages are told. `sync`
/// stands in for the way the store syncs its commits.
void first_scan(const Profile& profile, std::string_view sync = {})
{
    const auto folder = profile.root / "data";
    remove_all(folder);
    ::setenv("KELDORA_THUNDERBIRD_ROOT", profile.root.c_str(), 1);
    connectors::MemorySecrets secrets;
    engine::NoJudge judge;
    std::optional<engine::Engine> engine;
    const auto refresh = [&] { benchmark::DoNotOptimize(json::write(engine->ui_state().value())); };
    auto store = engine::open_store(folder).value();
    if (!sync.empty() && !store.execute(fmt::format("PRAGMA synchronous = {}", sync)))
        throw std::logic_error{"the store's syncing was not changed"};
    engine.emplace(std::move(store), engine::Engine::Setup{clock, secrets, refresh});
    engine->save_settings({.subscriptions = true}).value();

    engine::Scanner scanner{*engine, judge, engine::scan::real_sources(folder, clock)};
    scanner.scan_task(engine->connect_source({.kind = SourceKind::thunderbird}, {}, {}).value(), {});
    if (const auto state = engine->ui_state().value(); state.paid.empty() || !state.last_scan_at)
        throw std::logic_error{"the mailbox was not read"};
}

/// The highest memory of the process since the last call, in megabytes.
double peak_since_last()
{
    const double peak = megabytes("VmHWM:");
    // Lets the next figure count from the memory held now: not from what the work before freed and the allocator
    // still keeps, such as the pages' states of the first row, which no scan ever holds.
    ::malloc_trim(0);
    std::ofstream{"/proc/self/clear_refs"} << "5";
    return peak;
}

struct Scans {
    double best = std::numeric_limits<double>::infinity();      ///< In milliseconds.
    double processor = std::numeric_limits<double>::infinity(); ///< The least of any, in milliseconds.
    double peak = 0;                                            ///< The highest memory of any, in megabytes.
};

/// The best of `runs` first scans of as many mailboxes, none of which the process has read before.
Scans first_scans(Mailboxes& mailboxes, std::size_t mails, int runs, std::string_view sync = {})
{
    Scans scans;
    for (int run = 0; run < runs_of(runs); ++run) {
        const auto profile = mailboxes.next(mails);
        peak_since_last();
        const auto took = timing([&] { first_scan(profile, sync); }, 1);
        scans.best = std::min(scans.best, took.wall);
        scans.processor = std::min(scans.processor, took.processor);
        scans.peak = std::max(scans.peak, peak_since_last());
    }
    return scans;
}

void scans()
{
    Mailboxes mailboxes;
    // Pays for what a process does once, such as compiling the patterns, before either side of a ratio is timed.
    first_scans(mailboxes, 10'000, 1);

    const auto large = first_scans(mailboxes, 10'000, 5);
    const auto unsynced = first_scans(mailboxes, 10'000, 5, "NORMAL");
    g_mime_init();
    const auto gmime = timing([&, profile = mailboxes.next(10'000)] { decode_with_gmime(profile); });
    report({"First scan of 10,000 mails, against GMime alone on one thread", large.best, gmime.wall, "ms", 0.4});
    report({"Processor time of that scan, against GMime's", large.processor, gmime.processor, "ms", 1.5});
    report({"Peak memory of that scan, against its budget", large.peak, 200, "MB", 1});
    report({"That scan, syncing each commit, against syncing only checkpoints", large.best, unsynced.best, "ms", 1.5});

    // A quick run reads a twentieth: still enough for each subscription to be paid more than once.
    const auto huge = first_scans(mailboxes, sized(100'000), 2);
    report({"First scan of 100,000 mails, against 10,000", huge.best, large.best, "ms", 11});
    report({"Peak memory of that scan, against 10,000's", huge.peak, large.peak, "MB", 1.5});
}

/// Half are subscriptions with a year of payments, and one in ten is dismissed.
double state_of(int records)
{
    auto store = store::open(store::in_memory).value();
    std::vector<engine::Paid> paid;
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

    connectors::MemorySecrets secrets;
    engine::Engine engine{std::move(store), {clock, secrets}};
    // Every size is timed over the same amount of work, since a short run escapes noise more easily.
    const int rounds = most_records / records;
    const auto build = [&] {
        for (int round = 0; round < rounds; ++round)
            benchmark::DoNotOptimize(engine::state_text(engine.ui_state().value()));
    };
    return milliseconds(build, 30) / rounds;
}

} // namespace
} // namespace keldora::bench

int main()
{
    using namespace keldora::bench;
    // First, as the quickest, and before the scans have left the allocator as they leave it.
    report({"The pages' state of 2,000 records, against 200", state_of(static_cast<int>(sized(most_records))),
            state_of(static_cast<int>(sized(most_records / 10))), "ms", 10});
    scans();
}
