/*
 * Tests what the engine does when a reader edits, snoozes, files or cancels a record, and what the
 * passing of days does to it. Most tests store a record, make one or more engine calls, then read
 * the record, its history and the count of change signals back. Expected days hang on the
 * fixture's clock, which stands at 19 December 2026 unless a test moves it.
 */
#include "engine/engine_fixture.hpp"

namespace keldora::test {
namespace {

using Edits = EngineFixture;

// Carries over only part of a record. The cancel link, confidence, end time and snooze are left
// out, so where they survive a save they must come from the stored row. An id of 0 marks a record
// not stored yet and becomes an absent id, which makes the save an addition.
engine::Draft draft_of(const Trial& trial)
{
    return {.id = trial.id == 0 ? std::nullopt : std::optional{trial.id},
            .kind = trial.kind,
            .service = trial.service,
            .started_on = trial.started_on,
            .ends_on = trial.ends_on,
            .price_minor = trial.price_minor,
            .currency = "EUR"};
}

// A draft may come as an object or as an array of all its values in order. An object may leave out
// the kind, which is then a trial, and may hold unknown keys, but it fails without notes or with
// warn_days of 300; an array of one value fails too.
TEST(ReadingADraft, TakesAnObjectOrItsTwelveValuesAndNothingLess)
{
    const auto full = must(json::parse_as<engine::Draft>(
        R"([7,"subscription","Figma","2026-12-01","2026-12-31",1500,"EUR","yearly","Mail","note",3,"Work"])"));
    EXPECT_EQ(std::tie(full.id, full.kind, full.ends_on, full.billing_period, full.source, full.notes, full.category),
              std::tuple(7, TrialKind::subscription, day("2026-12-31"), BillingPeriod::yearly, "Mail", "note", "Work"));

    const std::string least = R"({"service":"A","currency":"","billing_period":"once","source":"")";
    EXPECT_EQ(must(json::parse_as<engine::Draft>(least + R"(,"notes":"","extra":1})")).kind, TrialKind::trial);
    for (const auto& text : {least + "}", least + R"(,"notes":"","warn_days":300})", std::string{"[7]"}})
        EXPECT_FALSE(json::parse_as<engine::Draft>(text)) << text;
}

// The first draft breaks two rules, a blank name and reversed dates, and must report the name,
// which fixes the order of the checks. The blank is a space plus a no-break space, so trimming has
// to know more than ASCII.
TEST_F(Edits, ABadDraftIsRefusedWithItsReasonAndWritesNothing)
{
    const engine::Draft good = draft_of(trial("Figma", "2026-12-31"));
    const auto backwards = with(good, [](engine::Draft& d) { d.started_on = day("2027-01-01"); });
    const std::pair<engine::Draft, std::string_view> cases[] = {
        {with(backwards, [](engine::Draft& d) { d.service = " \u00A0"; }), "Give it a name."},
        {backwards, "The trial can't end before it starts."},
        {with(backwards, [](engine::Draft& d) { d.kind = TrialKind::subscription; }),
         "The next payment can't come before the last one."},
        {with(good, [](engine::Draft& d) { d.price_minor = -1; }), "That price doesn't look right."},
        {with(good, [](engine::Draft& d) { d.price_minor = 100'000'001; }), "That price doesn't look right."},
        {with(good, [](engine::Draft& d) { d.currency = ""; }), "Choose a currency."},
        {with(good, [](engine::Draft& d) { d.currency = "EU1"; }), "Choose a currency."},
        {with(good, [](engine::Draft& d) { d.id = 99; }), "That trial doesn't exist any more."},
    };
    for (const auto& [draft, reason] : cases)
        EXPECT_EQ(error_of(engine.save_trial(draft)), reason);

    // Makes the history entry fail after a draft that is otherwise good. The record must not
    // remain without its entry, so both writes have to stand or fall together.
    refuse("INSERT ON events");
    EXPECT_EQ(error_of(engine.save_trial(good)), "Keldora's database had a problem: refused");
    EXPECT_THAT(records(), IsEmpty());
    EXPECT_EQ(changes, 0);
}

// The price of 100,000,000 is the highest accepted, one below the value refused above. The warning
// of 200 days is cut to 90, and 25 October moves on by months to 25 December, the first such day
// not yet past. The category takes the spelling already in use, matched without regard to case,
// accents included, or to the run of whitespace.
TEST_F(Edits, ANewRecordIsStoredTidily)
{
    add(with(trial("Other", "2027-01-01"), [](Trial& t) { t.category = "Côté Work"; }));
    std::string notes;
    for (int count = 0; count < 2500; ++count)
        notes += "é";

    const auto saved = get(must(engine.save_trial({.kind = TrialKind::subscription,
                                                   .service = " Figma ",
                                                   .ends_on = day("2026-10-25"),
                                                   .price_minor = 100'000'000,
                                                   .currency = " eur ",
                                                   .source = " ",
                                                   .notes = " " + notes,
                                                   .warn_days = 200,
                                                   .category = " CÔTÉ \t work"})));

    EXPECT_EQ(std::tie(saved.service, saved.currency, saved.source, saved.warn_days, saved.category, saved.ends_on),
              std::tuple("Figma", "EUR", "Added by hand", 90, "Côté Work", day("2026-12-25")));
    // Each "é" takes two bytes, so 2,500 of them make 5,000 and the limit of 4,000 keeps 2,000.
    // The leading space has to go before the cut, or the limit would fall in the middle of a
    // character.
    EXPECT_EQ(saved.notes, notes.substr(0, 4000));
    EXPECT_THAT(history(saved.id), ElementsAre("added"));
    EXPECT_EQ(changes, 1);
}

// Saving the same values confirms a detected record as active and keeps its link, confidence, time
// and snooze. Giving it another service and day drops all four, as they belonged to the old ones.
// Whole records are compared, so any field that wrongly stays or goes shows up.
TEST_F(Edits, EditingDropsOnlyWhatTheChangeMakesUntrue)
{
    auto found = with(trial("Figma", "2026-12-31"), [](Trial& t) {
        t.status = Status::detected;
        t.cancel_url = "https://figma.com/billing";
        t.confidence = 0.5;
        t.ends_time = time_of_day(15, 0);
        t.snoozed_until = day("2026-12-20");
    });
    found.id = add(found);

    must(engine.save_trial(draft_of(found)));
    found.status = Status::active;
    found.updated_at = clock.utc_now();
    EXPECT_EQ(get(found.id), found);

    auto moved = trial("Sketch", "2027-01-05");
    moved.id = found.id;
    must(engine.save_trial(draft_of(moved)));
    moved.updated_at = clock.utc_now();
    EXPECT_EQ(get(found.id), moved);
    EXPECT_THAT(history(found.id), ElementsAre("edited", "edited"));
}

// The payment day is long past, and saving a note must not roll it forward while the subscription
// is cancelled. Keeping it makes the status active, not kept, clears the closing day and sets the
// warning to 0 days.
TEST_F(Edits, ACancelledSubscriptionGetsNoPaymentDayUntilItIsKept)
{
    const TrialId id = add(subscription("Netflix", "2026-10-03", eur(1399)));
    must(engine.set_status(id, Status::cancelled));
    must(engine.save_trial(with(draft_of(get(id)), [](engine::Draft& d) { d.notes = "Too dear"; })));
    EXPECT_EQ(get(id).ends_on, day("2026-10-03"));
    EXPECT_EQ(get(id).status, Status::cancelled);

    must(engine.set_status(id, Status::kept));
    const auto kept = get(id);
    EXPECT_EQ(std::tie(kept.status, kept.warn_days, kept.closed_on), std::tuple(Status::active, 0, std::nullopt));
    EXPECT_THAT(history(id), ElementsAre("status", "edited", "kept"));
}

// The wait shrinks as the charge comes closer: 20:30 and 21:10 both get 21:30, and at 21:50
// nothing is left to offer. Seconds are dropped, so 15:07:30 leads to 18:07:00. A missing end date
// and a closed record are refused with reasons of their own.
TEST_F(Edits, ASnoozeIsAsLongAsTheChargeAllows)
{
    const auto ending = [](std::string_view on, std::optional<TimeOfDay> time = {}) {
        return with(trial("Figma", on), [&](Trial& t) { t.ends_time = time; });
    };
    const std::string_view too_soon = "Figma charges too soon to put off. Cancel it now, or keep it.";
    const std::tuple<std::string_view, Trial, std::string_view> cases[] = {
        {"15:07:30", ending("2026-12-21"), "2026-12-20T08:00:00"},
        {"15:07:30", ending("2026-12-20", time_of_day(9, 0)), "2026-12-19T18:07:00"},
        {"20:30", ending("2026-12-20"), "2026-12-19T21:30:00"},
        {"21:10", ending("2026-12-20"), "2026-12-19T21:30:00"},
        {"21:50", ending("2026-12-20"), too_soon},
        {"10:00", ending("2026-12-19", time_of_day(11, 0)), "2026-12-19T10:20:00"},
        {"10:00", ending("2026-12-18"), too_soon},
        {"10:00", with(ending("2026-12-21"), [](Trial& t) { t.ends_on.reset(); }),
         "Figma has no end date, so there's nothing to put off."},
        {"10:00", with(ending("2026-12-21"), [](Trial& t) { t.status = Status::kept; }),
         "That one isn't running any more."},
    };
    configure({.notify_at = time_of_day(7, 30)});
    for (const auto& [time, record, expected] : cases) {
        clock.jump_to(utc(fmt::format("2026-12-19 {}", time)));
        const TrialId id = add(record);
        const auto moment = engine.snooze(id);
        EXPECT_EQ(moment ? iso::format(*moment) : moment.error(), expected) << time;

        // What is promised is what gets planned.
        const auto notices = must(engine.plan_reminders(clock.now())).notices;
        // The planned notice must carry the very moment the reader was told. After a refusal both
        // sides fall back to an empty moment, so the line also proves that no snoozed notice was
        // planned.
        const auto snoozed = std::ranges::find(notices, fmt::format("{}:snoozed", id), &Notice::id);
        EXPECT_EQ(snoozed == notices.end() ? LocalMoment{} : snoozed->at, moment.value_or(LocalMoment{})) << time;
        EXPECT_EQ(history(id).size(), moment ? 1 : 0);
        // Leaves the next case a plan that holds only its own record.
        must(engine.delete_trial(id));
    }
}

// The category to rename is matched by exact case, so "WORK" outlives both renames of the others.
// The new name is trimmed, and "home" joins the existing "Home" in that spelling. No name at all
// clears the category, shown here as '-', and 50 letters are cut to 40.
TEST_F(Edits, ACategoryIsRenamedEverywhereAndJoinsOneThatExists)
{
    const auto filed = [&](const char* name) {
        return add(with(trial("Any", "2027-01-01"), [&](Trial& t) { t.category = name; }));
    };
    const auto categories = [&] {
        return must(store.column<std::string>("SELECT coalesce(category, '-') FROM trials"));
    };
    filed("work"), filed("work"), filed("WORK");
    const TrialId last = filed("Home");

    must(engine.rename_category("work", " Work "));
    EXPECT_THAT(categories(), ElementsAre("Work", "Work", "WORK", "Home"));
    must(engine.rename_category("Work", "home"));
    must(engine.rename_category("WORK", std::nullopt));
    must(engine.set_category(last, std::string(50, 'x')));
    EXPECT_THAT(categories(), ElementsAre("Home", "Home", "-", std::string(40, 'x')));
}

// The stored link has a file scheme, so it must not be handed out; a web search built from the
// service's name takes its place, and the visit is still noted in the history.
TEST_F(Edits, OpeningTheCancelPageIsNotedAndNeverGivesAnUnsafeLink)
{
    const TrialId id = add(with(trial("Nobody Knows", "2027-01-01"), [](Trial& t) { t.cancel_url = "file:///etc"; }));
    EXPECT_EQ(must(engine.open_cancel_page(id)), "https://duckduckgo.com/?q=cancel+Nobody+Knows+subscription");
    EXPECT_THAT(history(id), ElementsAre("opened_cancel_page"));
}

// The first two records must change: a trial that ended yesterday is converted, and a payment day
// of 20 September moves to 20 December. The other three must not: one ends today, one is paid
// once, and one was never confirmed.
TEST_F(Edits, TheCalendarConvertsEndedTrialsAndRenewsRunningSubscriptions)
{
    const TrialId ended = add(trial("Ended", "2026-12-18"));
    const TrialId renewed = add(subscription("Renewed", "2026-09-20"));
    add(trial("Ends today", "2026-12-19"));
    add(subscription("Once", "2026-09-20", {}, BillingPeriod::once));
    add(with(trial("Unconfirmed", "2026-12-01"), [](Trial& t) { t.status = Status::detected; }));
    const auto before = records();
    // An unreadable last day must not stop the work; the calendar is followed as if the day were
    // new.
    must(store::put_value(store, "last_day", "not a day"));

    must(engine.follow_calendar());
    EXPECT_EQ(get(ended).status, Status::converted);
    EXPECT_EQ(get(renewed).ends_on, day("2026-12-20"));
    // Skips the two records that change, so those have to be added first. The temporary list
    // behind the second span lives until the end of this statement, which is just long enough.
    EXPECT_TRUE(std::ranges::equal(std::span{before}.subspan(2), std::span<const Trial>{records()}.subspan(2)));

    // A second call on the same day finds nothing to do and sends no further change signal.
    must(engine.follow_calendar());
    EXPECT_EQ(changes, 1);
    must(store.run("DELETE FROM trials"));
    clock.advance(Days{1});
    // With no records left, the new day alone has to cause the second signal.
    must(engine.follow_calendar());
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace keldora::test
