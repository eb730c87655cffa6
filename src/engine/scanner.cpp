#include "engine/scanner.hpp"

#include "base/log.hpp"
#include "base/thread_pool.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/secrets.hpp"
#include "engine/page_analysis.hpp"
#include "engine/recheck.hpp"
#include "engine/source_read.hpp"

#include <future>

namespace keldora::engine {
namespace {

/// Ends a read of a source that never runs dry. The next one goes on from there.
constexpr int most_pages = 500;

} // namespace

void Scanner::start_scans(std::optional<SourceId> only)
{
    for (const Source& source : engine_.sources().value_or(std::vector<Source>{}))
        if (only.value_or(source.id) == source.id)
            tasks_.start("scan", [this, id = source.id](const std::stop_token& stop) { scan_task(id, stop); });
}

void Scanner::scan_task(SourceId id, const std::stop_token& stop)
{
    if (engine_.is_demo())
        return;
    for (bool wanted = true; wanted && !stop.stop_requested() && engine_.begin_scan(id);) {
        // Caught here, or the source would count as being read for good.
        try {
            if (catch_up(id, stop))
                recheck::run(engine_, judge_, stop);
        } catch (const std::exception& bug) {
            base::log_line("scan", bug.what());
        }
        wanted = engine_.end_scan(id);
    }
}

void Scanner::stop()
{
    tasks_.request_stop();
    tasks_.join();
}

bool Scanner::catch_up(SourceId id, const std::stop_token& stop)
{
    for (;;) {
        const auto begun = engine_.begin_read(id);
        if (!begun)
            return false;
        const auto& next = *begun;
        if (!next)
            return true;
        const SourceRead& read = *next;

        // Being stopped is no failure of the mailbox's, and is not shown as one at the next start.
        const auto outcome = scan_source(read, stop);
        if (stop.stop_requested() || !engine_.end_read(id, outcome) || !outcome)
            return false;
        if (read.reach == Reach::subscriptions || !engine_.settings().subscriptions)
            return true;
    }
}

connectors::SourceResult<> Scanner::scan_source(const SourceRead& read, const std::stop_token& stop)
{
    const auto secrets = engine_.secrets_for_read(read.source.id);
    const auto reader = TRY(make_source_(read.source, *secrets));
    const auto fetch = [&](const connectors::Cursor& cursor) { return reader->fetch(cursor, read.reach, stop); };
    // What a failed read has learnt of its source, such as that its link is slow, helps the next one.
    const auto keep_lesson = [&](connectors::SourceResult<connectors::Batch> fetched) {
        if (!fetched && fetched.error().cursor && !stop.stop_requested())
            std::ignore = engine_.commit_page(read.source.id, {}, fetched.error().cursor);
        return fetched;
    };
    scan::PageAnalysis analysis{judge_, read.reach};
    // One thread fetches ahead and one commits behind, for the whole read rather than one of each for every page.
    // Each waits on the source or the store, so neither may take a turn of the workers, who analyse. Made after what
    // their work refers to, they end before it, once what is queued on them is done.
    base::ThreadPool fetching{1, "scan-fetch"};
    base::ThreadPool committing{1, "scan-commit"};

    auto batch = TRY(keep_lesson(fetch(read.source.cursor)));
    // A page is committed while the next one is analysed, since the analysis waits for no store; the commits
    // stay in the pages' order, each after the one before has ended.
    std::future<Result<bool>> committed;
    const auto last_went_in = [&]() -> connectors::SourceResult<bool> {
        if (!committed.valid())
            return true;
        return committed.get().map_error(connectors::SourceError::failed);
    };
    for (int pages = 1;; ++pages) {
        // The next page is fetched while this one is analysed.
        std::future<connectors::SourceResult<connectors::Batch>> next;
        if (batch.more && pages < most_pages)
            next = fetching.answering([&fetch, cursor = batch.cursor] { return fetch(cursor); });

        auto page = analysis.analyze(std::move(batch.messages), engine_.clock().utc_now(), stop);
        if (!TRY(last_went_in()))
            return {};
        if (stop.stop_requested())
            return fail(connectors::stopped_error());
        committed = committing.answering([&, page = std::move(page), cursor = std::move(batch.cursor)] {
            return engine_.commit_page(read.source.id, page, cursor);
        });
        if (!next.valid())
            return last_went_in().map([](bool) {});
        auto fetched = next.get();
        if (!fetched && !TRY(last_went_in()))
            return {};
        batch = TRY(keep_lesson(std::move(fetched)));
    }
}

} // namespace keldora::engine
