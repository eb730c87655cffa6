#include "engine/engine_fixture.hpp"
#include "support/faulty_writes.hpp"

namespace keldora::test {
namespace {

/// A data folder with an engine on it: an inbox, and a paid subscription found in its mail.
struct Data {
    explicit Data(const Clock& clock)
        : engine{must(engine::open_store(folder / "data")), {.clock = clock, .secrets = secrets}}
    {
        auto store = must(store::open(folder / "data/keldora.db"));
        must(store::save_settings(store, {.onboarded = true, .subscriptions = true}));
        inbox = must(engine.connect_source({.kind = SourceKind::thunderbird, .display_name = "Inbox"}, {}, {}));
        auto paid = subscription("Figma", "2026-12-20", eur(1000));
        paid.source_message_id = "earlier";
        paid.account_hint = "me@example.org";
        paid.started_on = day("2026-11-20");
        paying = must(store::save_trial(store, paid));
    }

    /// All that the database holds of the records, their history, the inbox's cursor and the reminders given, as
    /// another connection reads it, and the list that the engine shows.
    [[nodiscard]] std::string contents()
    {
        auto store = must(store::open(folder / "data/keldora.db"));
        const auto rows = [&](std::string_view query) {
            return fmt::format("{}", fmt::join(must(store.column<std::string>(query)), "; "));
        };
        std::vector<std::string> listed;
        for (const TrialView& entry : must(engine.ui_state()).trials)
            listed.push_back(entry.trial->service + " " + std::string{name_of(entry.trial->status)});
        return fmt::format(
            "records: {}\nevents: {}\ncursor: {}\ngiven: {}\nlisted: {}",
            rows("SELECT service || ' ' || status || ' ' || ifnull(ends_on, '-') || ' ' || ifnull(price_minor, '-') "
                 "FROM trials ORDER BY id"),
            rows("SELECT trial_id || ' ' || kind FROM events ORDER BY id"),
            rows("SELECT ifnull(cursor, '-') FROM sources ORDER BY id"),
            rows("SELECT trial_id || ' ' || kind || ' ' || ends_on FROM given_reminders ORDER BY trial_id, kind"),
            fmt::join(listed, "; "));
    }

    ScratchFolder folder;
    connectors::MemorySecrets secrets;
    engine::Engine engine;
    SourceId inbox = 0;
    TrialId paying = 0;
};

class WriteFaults : public testing::Test {
protected:
    using Change = std::function<Result<>(Data&)>;

    /// Makes the change on fresh data with each of its writes failing in turn, until one run of it meets no
    /// failure. A change that fails leaves the data whole as it was, and made again it lands once; one that the
    /// failure didn't stop landed once. Gives how many writes the change makes.
    int fail_each_write(const Change& change)
    {
        const auto [before, after] = [&] {
            Data data{clock};
            auto untouched = data.contents();
            must(change(data));
            return std::pair{std::move(untouched), data.contents()};
        }();
        EXPECT_NE(before, after) << "the change changes nothing";

        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(fmt::format("write {} fails", nth));
            Data data{clock};
            faults.fail_write(nth);
            const auto outcome = change(data);
            if (!faults.take_failure()) {
                EXPECT_TRUE(outcome) << error_of(outcome);
                EXPECT_EQ(data.contents(), after);
                return nth - 1;
            }
            if (outcome) {
                EXPECT_EQ(data.contents(), after);
                continue;
            }
            EXPECT_EQ(data.contents(), before);
            EXPECT_TRUE(change(data));
            EXPECT_EQ(data.contents(), after);
        }
    }

    /// In place before any database opens, and gone once all have closed.
    FaultyWrites faults;
    ScopedVariable zone{"TZ", "UTC"};
    ScopedVariable no_spark{"KELDORA_SPARK", std::nullopt};
    ManualClock clock{utc("2026-12-19 10:00")};
};

TEST_F(WriteFaults, AScansCommitLandsWholeOnceOrNotAtAll)
{
    const auto writes = fail_each_write([](Data& data) -> Result<> {
        const std::vector<engine::FoundMail> page = {
            figma_billing("trial", utc("2026-12-18 09:00"),
                          {.service = "Notion",
                           .confidence = 0.8,
                           .ends_on = day("2026-12-30"),
                           .ends_stated = true,
                           .level = detect::Level::certain}),
            figma_billing("receipt", utc("2026-12-18 09:00"),
                          {.service = "Figma",
                           .price = eur(1200),
                           .started_on = day("2026-12-18"),
                           .kind = TrialKind::subscription,
                           .level = detect::Level::certain,
                           .billing_period = BillingPeriod::monthly}),
        };
        if (!TRY(data.engine.commit_page(data.inbox, page, "after the receipt")))
            return fail("the read was out of date");
        return {};
    });
    EXPECT_GT(writes, 1);
}

TEST_F(WriteFaults, AReminderIsNotedOnceOrNotAtAll)
{
    const auto writes = fail_each_write([](Data& data) {
        const Given given[] = {
            {data.paying, NoticeKind::first, day("2026-12-20"), local("2026-12-17 09:00")},
            {data.paying, NoticeKind::final, day("2026-12-20"), local("2026-12-19 09:00")},
        };
        return data.engine.reminders_given(given);
    });
    EXPECT_GT(writes, 0);
}

} // namespace
} // namespace keldora::test
