/*
 * Runs the scanner and the recheck pass over mail that comes from files in a temporary folder,
 * found through environment variables. `RealMail` lets an mbox grow, moves the clock to each mail
 * and scans, so later steps of a test build on the records of earlier ones. `Recheck` puts a shell
 * script in place of a mail program's tool and has stored records judged again, with a judge that
 * can also stop the pass.
 */
#include "engine/engine_fixture.hpp"
#include "engine/recheck.hpp"
#include "engine/scanner.hpp"
#include "support/mail.hpp"

namespace keldora::test {
namespace {

class RealMail : public EngineFixture {
protected:
    RealMail()
    {
        folder.write("thunderbird/me.default/Mail/Local Folders/Inbox.msf", "");
        folder.write("thunderbird/me.default/prefs.js",
                     "user_pref(\"mail.identity.id1.useremail\", \"me@gmail.com\");\n");
    }

    /// Lets time pass until a mail comes, and scans.
    void receive(std::string_view on, std::string_view subject, std::string_view body)
    {
        const auto sent = utc(fmt::format("{} 09:00", on));
        clock.jump_to(sent + std::chrono::hours{3});
        // Called between the jump and the scan, so that the engine deals with the days gone by
        // before it sees the new mail.
        must(engine.follow_calendar());
        // The file is written anew with all mails so far, so earlier ones stay in it. The day
        // serves as the message id, which allows one mail a day.
        mbox += mbox_entry(fmt::format("Authentication-Results: mx.google.com; dkim=pass header.d=figma.com\n"
                                       "Message-ID: <{}@figma.com>\nDate: {}\nFrom: Figma <billing@figma.com>\n"
                                       "To: me@gmail.com\nSubject: {}\nContent-Type: text/html\n\n"
                                       "<p>Hi Alex,</p><p>{}</p>\n",
                                       on, date_header(sent), subject, body));
        const auto file = folder.write("thunderbird/me.default/Mail/Local Folders/Inbox", mbox);
        // The file would otherwise bear the computer's own time, which has nothing to do with the
        // test's clock.
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(sent));
        scanner.scan_task(inbox, {});
    }

    std::string mbox;
    // Members are built in this order: the variable is set before the scanner's sources are made,
    // and the judge exists before the scanner that takes it.
    ScopedVariable root{"KELDORA_THUNDERBIRD_ROOT", folder / "thunderbird"};
    engine::NoJudge judge;
    engine::Scanner scanner{engine, judge, engine::scan::real_sources(folder / "data", clock)};
    SourceId inbox = connect("thunderbird");
};

TEST_F(RealMail, ATrialIsFollowedThroughItsWholeLife)
{
    receive("2027-01-04", "Your free trial has started",
            "Your trial ends on January 18, 2027. After that you will be charged &euro;15.00 per month.");
    ASSERT_THAT(engine.take_found(), ElementsAre(get(1)));
    EXPECT_EQ(get(1).ends_on, day("2027-01-18"));
    EXPECT_EQ(money::of_trial(get(1)), eur(1500));

    receive("2027-01-10", "Your free trial has been extended",
            "Your trial ends on February 1, 2027. After that you will be charged &euro;15.00 per month.");
    // The reminder moves with the end: 1 February less one day is 31 January.
    EXPECT_EQ(must(engine.plan_reminders(clock.now())).notices.back().at, local("2027-01-31 09:00"));

    receive("2027-01-20", "Your subscription has been cancelled", "You won't be charged.");
    EXPECT_EQ(get(1).status, Status::cancelled);
    EXPECT_THAT(state().stats.saved_total, ElementsAre(eur(1500)));

    receive("2027-02-01", "Your receipt from Figma",
            "Total paid: &euro;15.00. Your monthly subscription renews on March 1, 2027.");
    // A payment after the cancellation of 20 January opens record 2 and raises the alert; record 1
    // then counts as converted instead of cancelled.
    EXPECT_THAT(state().alerts,
                ElementsAre(engine::Alert{2, day("2027-02-01"), engine::Alert::Charged{day("2027-01-20")}, 1}));
    EXPECT_EQ(get(1).status, Status::converted);

    receive("2027-03-01", "Your receipt from Figma",
            "Total paid: &euro;18.00. Your monthly subscription renews on April 1, 2027.");
    const auto before = state();
    EXPECT_THAT(before.alerts, ElementsAre(engine::Alert{2, day("2027-03-01"), engine::Alert::Dearer{eur(1500)}}));
    // The total is the two receipts: 1500 + 1800 = 3300.
    EXPECT_THAT(before.paid, ElementsAre(engine::PaidSummary{2, 2, {eur(3300)}}));
    EXPECT_EQ(get(2).ends_on, day("2027-04-01"));
    EXPECT_EQ(before.trials.size(), 2);

    // Without its cursor the source is read again from the first mail, and the state must come out
    // the same apart from one refused record.
    must(store.run("UPDATE sources SET cursor = NULL"));
    scanner.scan_task(inbox, {});
    // Read before any subscription, the cancellation leaves a dismissed record behind, and only that.
    auto after = state();
    ASSERT_THAT(after.refused, testing::SizeIs(1));
    EXPECT_EQ(after.refused.front().trial->closed_on, day("2027-01-20"));
    after.refused = {};
    EXPECT_EQ(Json(after), Json(before));
}

TEST_F(RealMail, AMailProgramThatHasGoneNeedsTheUser)
{
    // Keeps a mail program that is really installed on the computer running the tests from being
    // found.
    const ScopedVariable home{"HOME", folder.path()};
    scanner.scan_task(connect("spark"), {});
    EXPECT_EQ(state().sources.back().state, SourceState::needs_access);
    EXPECT_EQ(state().sources.back().error, "Spark isn't on this computer any more.");
}

/// Spark's tool answers with the file named for the thread.
class Recheck : public EngineFixture {
protected:
    TrialId found(Trial record, const std::string& subject, const std::string& body)
    {
        // The number is the file's name, the mail's id and the end of `source_message_id`. It
        // stays unique as long as no record is deleted between calls.
        const auto key = std::to_string(records().size() + 1);
        const Json mail{{"id", key},
                        {"from", "billing@figma.com"},
                        {"date", "2026-12-18T09:00:00Z"},
                        {"subject", subject},
                        {"body", body}};
        folder.write(key, json::write({{"messages", Json::array({mail})}}));
        record.source_message_id = "spark:" + key;
        return add(record);
    }

    // The script prints each argument that names a file beside it and passes over the rest without
    // an error, so the command's other words don't matter.
    ScopedVariable spark{
        "KELDORA_SPARK",
        folder.write("spark", "#!/bin/sh\nfor word; do cat \"${0%/*}/$word\" 2>/dev/null; done; true\n", 0700)};
    engine::NoJudge judge;
};

TEST_F(Recheck, StepsBackOnceWhatNoLongerConvincesAndTheUserHasNotTouched)
{
    const auto running = trial("Figma", "2026-12-30");
    found(running, "Lunch?", "At noon.");
    found(with(running, [](Trial& t) { t.status = Status::detected; }), "Lunch?", "At noon.");
    must(engine.snooze(found(running, "Lunch?", "At noon.")));
    found(running, "Start your free trial today", "Start your 30-day free trial now. Then €9/month. Unsubscribe");
    found(subscription("Figma", "2027-01-18"), "Your receipt from Figma",
          "Total paid: €15.00. Your monthly subscription renews on January 18, 2027.");
    // With subscriptions turned off, record 5 must still stay active: the setting is no reason to
    // doubt it.
    configure({.subscriptions = false});

    // Taken before the passes and used after them. Neither the second pass nor the late `doubt`
    // may push record 1 on from detected to dismissed, hence its single `asked_again`.
    const auto listed_by_another_scan = must(engine.begin_recheck());
    engine::recheck::run(engine, judge, {});
    engine::recheck::run(engine, judge, {});
    must(engine.doubt(listed_by_another_scan.front()));

    EXPECT_THAT(must(store.column<std::string>("SELECT status FROM trials ORDER BY id")),
                ElementsAre("detected", "dismissed", "active", "active", "active"));
    EXPECT_THAT(history(1), ElementsAre("asked_again"));
}

/// Has the pass stopped while it waits for its answer.
class StoppingJudge final : public engine::Judge {
public:
    [[nodiscard]] std::vector<std::optional<TrialExtraction>> judge(std::span<const MailMessage> mails,
                                                                    std::stop_token /*stop*/) override
    {
        // Stops through its own source, not the token it is given, so the pass must be started
        // with a token from `stopping`. The result still has one empty entry per mail.
        stopping.request_stop();
        return std::vector<std::optional<TrialExtraction>>(mails.size());
    }

    std::stop_source stopping;
};

TEST_F(Recheck, KeepsEachStepBackWhateverBefallsTheOthers)
{
    const auto running = trial("Figma", "2026-12-30");
    for (int i = 0; i < 3; ++i)
        found(running, "Lunch?", "At noon.");
    // Updates fail for record 2 alone. The pass reports that, goes on to record 3 and still marks
    // itself as done.
    refuse("UPDATE ON trials WHEN OLD.id = 2");

    testing::internal::CaptureStderr();
    engine::recheck::run(engine, judge, {});
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("judging again: Keldora's database had a problem: refused"));
    EXPECT_THAT(must(store.column<std::string>("SELECT status FROM trials ORDER BY id")),
                ElementsAre("detected", "active", "detected"));
    EXPECT_EQ(must(store::get_value(store, "judged")), "1");
}

// The first mail is decided before the stop, the second brings in the judge, and the third is not
// reached although it reads like the first. `judged` stays unset, so the pass doesn't count as
// done.
TEST_F(Recheck, StoppedHalfwayKeepsWhatItSteppedBack)
{
    const auto running = trial("Figma", "2026-12-30");
    found(running, "Lunch?", "At noon.");
    found(running, "Your trial", "Your Figma trial is ready.");
    found(running, "Lunch?", "At noon.");

    StoppingJudge stopping;
    engine::recheck::run(engine, stopping, stopping.stopping.get_token());
    EXPECT_THAT(must(store.column<std::string>("SELECT status FROM trials ORDER BY id")),
                ElementsAre("detected", "active", "active"));
    EXPECT_EQ(must(store::get_value(store, "judged")), std::nullopt);
}

TEST_F(Recheck, IsTriedAgainUntilAMailHasComeBack)
{
    // This id leads to no mail, so nothing could be judged and the pass must not be marked as
    // done.
    add(with(trial("Figma", "2026-12-30"), [](Trial& t) { t.source_message_id = "not@spark"; }));
    engine::recheck::run(engine, judge, {});
    EXPECT_EQ(must(store::get_value(store, "judged")), std::nullopt);
}

} // namespace
} // namespace keldora::test
