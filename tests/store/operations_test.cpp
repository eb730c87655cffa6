/*
 * Runs the store's operations against a real SQLite file in a scratch folder and compares records,
 * events, documents and error texts. Beyond plain saving and reading, the tests damage columns by
 * direct SQL, roll transactions back, limit the database's size and write through a second
 * connection. Many of them read once before a write, so that the store has something in its cache
 * that the write must bring up to date.
 */
#include "store/documents.hpp"
#include "store/events.hpp"
#include "store/given.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

// Gives each column of a trial a value. The test that looks for empty columns relies on this, so a
// new field needs a value here as well.
Trial with_every_field()
{
    auto full = subscription("Café “Ünï”", "2026-12-31", eur(1299), BillingPeriod::yearly);
    full.account_hint = "me@example.org";
    full.source_message_id = "1@example.org";
    full.subject = "Your receipt";
    full.started_on = day("2025-12-31");
    full.ends_time = time_of_day(15, 30);
    full.cancel_url = "https://example.org/cancel";
    // The length is given because the text holds a zero byte, at which the constructor would
    // otherwise stop after seven characters.
    full.notes = std::string{"with a \0 in it", 14};
    full.category = "Business";
    full.confidence = 0.85;
    // The largest value the field takes; 256 is refused as out of range.
    full.warn_days = 255;
    full.snoozed_until = day("2026-12-20");
    full.snoozed_time = time_of_day(11, 0);
    full.warned_for = day("2026-12-30");
    full.warned_at = local("2026-12-29 09:00");
    full.closed_on = day("2026-11-01");
    full.updated_at = utc("2026-12-02 10:11:12.345678");
    return full;
}

// Each test gets a new database, with the day and the moment fixed so that stored times can be
// compared exactly. The store is declared after the folder, so it is closed before the folder
// goes.
class StoreOperations : public testing::Test {
protected:
    TrialId add(const Trial& record) { return must(store::save_trial(store, record)); }
    Trial get(TrialId id) { return must(store::get_trial(store, id)); }
    // Hands back the result unopened, unlike add and get, since some tests expect the change to be
    // refused.
    store::StoreResult<Trial> set(TrialId id, Status status)
    {
        return store::set_status(store, id, status, today, now);
    }

    ScratchFolder folder;
    store::Store store = must(store::open(folder / "keldora.db"));
    Day today = day("2026-12-19");
    UtcMoment now = utc("2026-12-19 10:00");
};

TEST_F(StoreOperations, ARecordComesBackAsItWasSavedButKeepsWhenItWasMade)
{
    auto full = with_every_field();
    // The first save creates the row, and the second one overwrites it under the same id.
    full.id = add(trial("Before", "2027-01-01"));
    auto resaved = full;
    // The second save brings another creation time, which must be ignored: the record read back
    // has to equal full and not resaved.
    resaved.created_at = now;
    add(resaved);

    EXPECT_EQ(get(full.id), full);
    // Comparing the stored text pins down the format. A moment in UTC keeps its microseconds and
    // offset, while a local one is written without a zone.
    EXPECT_EQ(must(store.value<std::string>("SELECT updated_at || '|' || warned_at || '|' || ends_time FROM trials")),
              "2026-12-02 10:11:12.345678+00:00|2026-12-29 09:00:00|15:30:00");

    // A column that the schema gained and the record's list of columns lacks would be left empty.
    for (const auto& column : must(store.column<std::string>("SELECT name FROM pragma_table_info('trials')")))
        EXPECT_EQ(must(store.value<std::int64_t>(fmt::format("SELECT {} IS NOT NULL FROM trials", column))), 1)
            << column;
}

TEST_F(StoreOperations, IdsAreNeverUsedTwice)
{
    auto record = trial("Figma", "2026-12-31");
    // An id chosen by the caller is taken as it is, and later ids count on from it.
    record.id = 20;
    // The change of status notes an event, so there is something that has to disappear together
    // with the record.
    must(set(add(record), Status::kept));
    must(store::delete_trial(store, 20));

    EXPECT_EQ(error_of(store::get_trial(store, 20)), "That trial doesn't exist any more.");
    EXPECT_TRUE(must(store::list_events(store)).empty());
    // The table is empty by now, and a plain SQLite row id would start again at 1.
    EXPECT_EQ(add(trial("Next", "2026-12-31")), 21);
}

TEST_F(StoreOperations, AValueThatDoesNotFitItsFieldFailsTheRead)
{
    // SQLite stores such values without complaint, since a column's type is just a preference. So
    // the check has to happen on reading, and the message names the column.
    const std::pair<std::string, std::string_view> cases[] = {
        {"price_minor = 'a lot'", "column 9 (price_minor): not an integer"},
        {"price_minor = 1.5", "column 9 (price_minor): not an integer"},
        {"service = x'00'", "column 1 (service): not text"},
        {"warn_days = 256", "column 16 (warn_days): 256 is out of range"},
        {"ends_on = '2026-02-30'", "column 7 (ends_on): input is out of range"},
        {"kind = 'Trial'", "column 24 (kind): unknown variant `Trial`, expected `trial` or `subscription`"},
    };
    for (const auto& [damage, expected] : cases) {
        const auto id = add(trial("Figma", "2026-12-31"));
        // Has no WHERE, which is fine while the table holds the one record of this round.
        must(store.execute("UPDATE trials SET " + damage));
        EXPECT_EQ(error_of(store::list_trials(store)), fmt::format("Keldora's database had a problem: {}", expected));
        // Deleting has to work without reading the damaged field, and it clears the table for the
        // next case.
        must(store::delete_trial(store, id));
    }
}

TEST_F(StoreOperations, AChangeOfStatusClosesUnsnoozesAndIsNoted)
{
    const auto id = add(with_every_field());
    const auto cancelled = must(set(id, Status::cancelled));
    // What set_status returns must be the record as stored, not a version of its own.
    EXPECT_EQ(cancelled, get(id));
    EXPECT_EQ(cancelled.closed_on, today);
    EXPECT_FALSE(cancelled.snoozed_until || cancelled.snoozed_time);

    // A cancelled trial can't become kept directly. The refused change leaves no event either, as
    // the list below holds just the first one.
    EXPECT_EQ(error_of(set(id, Status::kept)), "That change doesn't fit the trial's current state.");
    EXPECT_EQ(json::write(must(store::list_events(store))),
              R"([{"id":1,"trial_id":1,"kind":"status","at":"2026-12-19T10:00:00Z",)"
              R"("payload":{"from":"active","to":"cancelled"}}])");
    // Making the record active again takes the closing day away.
    EXPECT_FALSE(must(set(id, Status::active)).closed_on);

    const auto other = add(trial("Other", "2026-12-31"));
    must(set(other, Status::cancelled));
    using Kinds = std::vector<std::pair<std::optional<TrialId>, std::string>>;
    const auto kinds_of = [&](const std::vector<TrialId>& ids) {
        Kinds kinds;
        for (const Event& event : must(store::list_events_of(store, ids)))
            kinds.emplace_back(event.trial_id, event.payload.value("to", ""));
        return kinds;
    };
    EXPECT_EQ(kinds_of({id}), (Kinds{{id, "cancelled"}, {id, "active"}}));
    // An id without a record, here 99, adds nothing and is no error.
    EXPECT_EQ(kinds_of({other, 99}), (Kinds{{other, "cancelled"}}));
    // No ids must mean no events, and not a query without a condition that returns them all.
    EXPECT_EQ(kinds_of({}), Kinds{});
}

TEST_F(StoreOperations, AForgottenRecordKeepsOnlyWhatRecognisesItsMail)
{
    const auto id = add(with_every_field());
    must(set(id, Status::cancelled));
    must(store::forget_trial(store, id, now));

    // Built from scratch instead of from the full record, so any field not set here has to be back
    // at the builder's value. The notes, the subject and the cancel address are among those that
    // must be gone.
    auto stub = subscription("Café “Ünï”", "2026-12-31");
    stub.id = id;
    stub.status = Status::dismissed;
    stub.account_hint = "me@example.org";
    stub.source_message_id = "1@example.org";
    stub.updated_at = now;
    EXPECT_EQ(get(id), stub);
    // The cancellation had noted an event, and forgetting removes that too.
    EXPECT_TRUE(must(store::list_events(store)).empty());
}

TEST_F(StoreOperations, OnlyRunningRecordsWhoseEndDayHasPassedAreListedAsEnded)
{
    auto dismissed = trial("Dismissed", "2026-11-01");
    dismissed.status = Status::dismissed;
    // The end day is removed after building, since a record without one can't have ended.
    auto open_ended = trial("Open", "2026-11-01");
    open_ended.ends_on.reset();
    for (const Trial& record : {trial("Yesterday", "2026-11-30"), trial("Today", "2026-12-01"),
                                trial("Last year", "2025-12-31"), dismissed, open_ended})
        add(record);

    std::vector<std::string> ended;
    for (const Trial& record : must(store::list_ended(store, day("2026-12-01"))))
        ended.push_back(record.service);
    // A record that ends on the day asked about, 1 December, is not yet ended. "Last year" comes
    // second despite its earlier end, so the list is not sorted by end day.
    EXPECT_EQ(ended, (std::vector<std::string>{"Yesterday", "Last year"}));
}

TEST_F(StoreOperations, AWarningIsMarkedOnlyForTheEndThatItWasFor)
{
    const auto id = add(trial("Figma", "2026-12-31"));
    // Marks the record and reads it back, so the result is what was stored and not what was asked
    // for.
    const auto mark = [&](std::optional<Warning> warning) {
        must(store::mark_warned(store, std::array{WarnMark{id, warning}}));
        return get(id).warned_at;
    };
    const auto moment = local("2026-12-30 09:00");
    // This warning was for an end on the 24th, but the record ends on the 31st, so the mark is
    // dropped without an error.
    EXPECT_EQ(mark(Warning{day("2026-12-24"), moment}), std::nullopt);
    EXPECT_EQ(mark(Warning{day("2026-12-31"), moment}), moment);
    // The same mark again writes nothing, so that nothing made of the records has to be made again.
    std::ignore = store.take_written("trials");
    EXPECT_EQ(mark(Warning{day("2026-12-31"), moment}), moment);
    EXPECT_TRUE(store.take_written("trials").empty());
    // A mark without a warning clears the one that was there.
    EXPECT_EQ(mark(std::nullopt), std::nullopt);
}

TEST_F(StoreOperations, ARenewedSourceKeepsItsIdAndCursor)
{
    const auto id = must(store::upsert_source(store, SourceKind::imap, "Old", "me@example.org", nullptr));
    auto source = must(store::list_sources(store)).at(0);
    EXPECT_TRUE(source.config.is_null());
    // The source gets a cursor, a bad state and an error first, to show which of them survive the
    // renewal.
    source.cursor = "{}";
    source.state = SourceState::needs_access;
    source.last_error = "Sign in again.";
    must(store::update_source(store, source));

    // The same kind and account find the existing source. Name and config are replaced and the
    // cursor stays, while state and error are reset.
    EXPECT_EQ(must(store::upsert_source(store, SourceKind::imap, "New", "me@example.org", {{"port", 993}})), id);
    EXPECT_EQ(json::write(must(store::list_sources(store))),
              R"([{"id":1,"kind":"imap","display_name":"New","account":"me@example.org","config":{"port":993},)"
              R"("cursor":"{}","state":"connected","last_scan_at":null,"last_error":null}])");
}

TEST_F(StoreOperations, SettingsAreDefaultSavedOrUnreadable)
{
    EXPECT_EQ(must(store::load_settings(store)), Settings{});
    const Settings chosen{.appearance = Appearance::dark, .currency = "JPY"};
    must(store::save_settings(store, chosen));
    EXPECT_EQ(must(store::load_settings(store)), chosen);

    // This is valid JSON but no settings. It must be reported, not taken for a missing value,
    // which would give the defaults.
    must(store::put_value(store, "settings", "null"));
    EXPECT_EQ(error_of(store::load_settings(store)),
              "Keldora's database holds something it can't read: invalid type: null, expected struct Settings");
}

TEST_F(StoreOperations, SettingsSetAsideKeepWhatCanStillBeRead)
{
    // In the first case the time and the 300 days can't be read and fall back to their defaults,
    // while currency and island are kept. Where the text as a whole can't be read, nothing but
    // defaults remains.
    const std::pair<std::string_view, Settings> cases[] = {
        {R"({"island":false,"notify_at":"7.30","currency":"JPY","first_warning_days":300})",
         {.currency = "JPY", .island = false}},
        {"[true,", {}},
        {"null", {}},
    };
    for (const auto& [stored, expected] : cases) {
        must(store::put_value(store, "settings", stored));
        must(store::set_settings_aside(store));
        EXPECT_EQ(must(store::load_settings(store)), expected) << stored;
        // The old text is kept unchanged under a key of its own, so setting the settings aside
        // loses nothing.
        EXPECT_EQ(must(store::get_value(store, "damaged_settings")), std::string{stored});
    }
}

TEST_F(StoreOperations, StoredDocumentsSkipUnknownKeysEvenRepeatedAndRefuseOnlyARepeatedKnownOne)
{
    constexpr std::string_view unreadable = "Keldora's database holds something it can't read: ";
    struct Case {
        std::string_view stored;
        std::string_view refused; ///< Empty when the settings load as they are.
        Settings kept;            ///< What they are, or what setting them aside keeps of them.
    };
    // In the third case both values of onboarded agree, yet the repetition is refused all the
    // same. In the last one the unknown key is passed over, the error names currency, and setting
    // aside drops both currencies instead of choosing one.
    const Case cases[] = {
        {R"({"island":false,"later":1,"later":{"a":[{"b":"x"}]},"later":null})", "", {.island = false}},
        {R"({"a":{"b":1,"b":2},"currency":"JPY"})", "", {.currency = "JPY"}},
        {R"({"onboarded":true,"island":false,"onboarded":true})", "duplicate field `onboarded`", {.island = false}},
        {R"({"later":1,"later":2,"currency":"JPY","currency":"USD","offers":true})",
         "duplicate field `currency`",
         {.offers = true}},
    };
    for (const auto& [stored, refused, kept] : cases) {
        must(store::put_value(store, "settings", stored));
        if (refused.empty()) {
            EXPECT_EQ(must(store::load_settings(store)), kept) << stored;
            // Settings that load need no setting aside, so the rest of the round is for the
            // refused ones.
            continue;
        }
        EXPECT_EQ(error_of(store::load_settings(store)), std::string{unreadable} + std::string{refused}) << stored;
        must(store::set_settings_aside(store));
        EXPECT_EQ(must(store::load_settings(store)), kept) << stored;
    }

    // The same rule holds for a document other than the settings: the repeated note is skipped
    // here, and the repeated minor below is refused.
    must(store::put_value(store, "paid", R"({"minor":5,"note":1,"currency":"EUR","note":[2]})"));
    EXPECT_EQ(must(store::load_document<Money>(store, "paid")), eur(5));
    must(store::put_value(store, "paid", R"({"minor":5,"currency":"EUR","minor":6})"));
    EXPECT_EQ(error_of(store::load_document<Money>(store, "paid")),
              std::string{unreadable} + "duplicate field `minor`");

    // A mailbox's settings are read and written again whole, so what a later version added stays.
    must(store::upsert_source(store, SourceKind::imap, "Mail", "me@example.org", nullptr));
    // Written by SQL, so that the repeated key reaches the column exactly as it stands here.
    must(store.execute(R"(UPDATE sources SET config = '{"port":993,"later":1,"later":2}')"));
    auto source = must(store::list_sources(store)).at(0);
    EXPECT_EQ(must(json::field<int>(source.config, "port")), 993);
    must(store::update_source(store, source));
    EXPECT_EQ(json::write(must(store::list_sources(store)).at(0).config), R"({"port":993,"later":1,"later":2})");
}

TEST_F(StoreOperations, AStoredListGrowsByTheTextOfItsNewItemsAndReadsAsAFreshReadWould)
{
    const auto list = [&] { return must(store::load_document<std::vector<Money>>(store, "paid")); };
    // Emptying the cache forces the next read to parse the stored text.
    const auto read_afresh = [&] {
        store.cache().documents() = {};
        return list();
    };
    const std::vector<Money> more{eur(2), {3, "\xff"}};
    // Bytes that are not UTF-8 are written as U+FFFD, and read back so.
    const std::string added = R"({"minor":2,"currency":"EUR"},{"minor":3,"currency":")"
                              "\xEF\xBF\xBD"
                              R"("}])";
    // The last case shows that the old text is not written anew: its odd spacing stays, and just
    // the closing bracket and the line break after it give way.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "[" + added},
        {"[]", "[" + added},
        // Written by hand, or by another version.
        {"[ {\"minor\":1, \"currency\":\"EUR\"} ]\n", R"([ {"minor":1, "currency":"EUR"} ,)" + added},
    };
    for (const auto& [stored, grown] : cases) {
        // The document "paid" is a row of the settings table, so this removes it.
        must(store.execute("DELETE FROM settings"));
        if (stored)
            must(store::put_value(store, "paid", *stored));
        // Puts the list into the cache, so that the append has to bring the kept copy up to date
        // as well as the text.
        std::ignore = list();
        must(store::append_to_document<Money>(store, "paid", more));
        EXPECT_EQ(must(store::get_value(store, "paid")), grown);
        // The left side may come from the cache, the right one comes from the text. The two differ
        // if the append treats the invalid byte differently in each.
        EXPECT_EQ(list(), read_afresh());
    }

    // What a rolled-back change appended is gone from the next read as well.
    const auto before = list();
    EXPECT_FALSE(store.transaction([&]() -> store::StoreResult<> {
        TRY(store::append_to_document<Money>(store, "paid", more));
        return fail(store::StoreError{store::StoreError::Kind::database, "refused"});
    }));
    EXPECT_EQ(list(), before);
    // Appending must not extend a list that can't be read, so the error of the old text comes
    // back.
    must(store::put_value(store, "paid", "[1]"));
    EXPECT_EQ(error_of(store::append_to_document<Money>(store, "paid", more)),
              "Keldora's database holds something it can't read: invalid type: integer `1`, expected struct Money");
}

TEST_F(StoreOperations, AFullDatabaseRefusesTheWholeChangeAndWorksOnAfterwards)
{
    const auto id = add(trial("Figma", "2026-12-31"));
    const auto before = must(store::list_trials(store));
    auto large = trial("Large", "2026-12-31");
    // Large enough that it can't fit into pages the database already has.
    large.notes.assign(100'000, 'x');

    // SQLite does not go below the present size, so a limit of 1 means that the file may not grow
    // any further.
    must(store.execute("PRAGMA max_page_count = 1"));
    const auto outcome = store.transaction([&]() -> store::StoreResult<TrialId> {
        // This small change comes first, to show that it is undone together with the save that
        // fails.
        TRY(set(id, Status::cancelled));
        return store::save_trial(store, large);
    });
    EXPECT_EQ(error_of(outcome),
              "The disk is full, so Keldora can't save what changed. Free some space and try again.");
    EXPECT_EQ(must(store::list_trials(store)), before);

    // Lifts the limit. The same record now has to be saved by the same connection, without opening
    // the store again.
    must(store.execute("PRAGMA max_page_count = 1000"));
    add(large);
    // A second connection sees committed rows only, so two records prove that no transaction was
    // left open.
    auto other_connection = must(store::open(folder / "keldora.db"));
    EXPECT_EQ(must(store::list_trials(other_connection)).size(), 2U);
}

TEST_F(StoreOperations, AKeptDocumentIsReadAgainAfterAnyWriteOfAnyConnection)
{
    const auto paid = [&] {
        std::vector<std::int64_t> amounts;
        // Asks for the shared form of the document, which the store may hand out again as long as
        // nothing was written.
        const auto list = must(store::load_shared_document<std::vector<Money>>(store, "paid"));
        for (const Money& money : *list)
            amounts.push_back(money.minor);
        return amounts;
    };
    using Amounts = std::vector<std::int64_t>;
    // Not stored yet, read twice, and then written: the key that was missing is found.
    EXPECT_EQ(paid(), Amounts{});
    // The second read may rest on the remembered absence of the key, and the write that follows
    // has to end that.
    EXPECT_EQ(paid(), Amounts{});
    must(store::put_value(store, "paid", R"([{"minor":1,"currency":"EUR"}])"));
    EXPECT_EQ(paid(), Amounts{1});

    // Written by a statement of its own, not through the operations that write documents.
    must(store.run(R"(UPDATE settings SET value = '[{"minor":2,"currency":"EUR"}]' WHERE key = 'paid')"));
    EXPECT_EQ(paid(), Amounts{2});
    // A record written meanwhile leaves the document as it was, and a table emptied at once, without SQLite telling
    // of each row, does not.
    add(trial("Figma", "2026-12-31"));
    EXPECT_EQ(paid(), Amounts{2});
    must(store.run("DELETE FROM settings"));
    EXPECT_EQ(paid(), Amounts{});
    must(store::put_value(store, "paid", R"([{"minor":2,"currency":"EUR"}])"));
    EXPECT_EQ(paid(), Amounts{2});

    // What a transaction reads is not kept as stored, since it may yet be undone.
    std::ignore = store.transaction([&]() -> store::StoreResult<> {
        TRY(store::put_value(store, "paid", R"([{"minor":3,"currency":"EUR"}])"));
        // Inside the transaction its own write is visible, though it must not outlast the
        // rollback.
        EXPECT_EQ(paid(), Amounts{3});
        // Any error returned from the function rolls the transaction back.
        return fail(store::StoreError{store::StoreError::Kind::database, "no"});
    });
    EXPECT_EQ(paid(), Amounts{2});

    auto other_connection = must(store::open(folder / "keldora.db"));
    // SQLite tells a connection only of rows it writes itself, so a change made by another one has
    // to be noticed in a different way.
    must(store::put_value(other_connection, "paid", R"([{"minor":4,"currency":"EUR"}])"));
    EXPECT_EQ(paid(), Amounts{4});
    must(other_connection.run("DELETE FROM settings WHERE key = 'paid'"));
    EXPECT_EQ(paid(), Amounts{});
}

TEST_F(StoreOperations, ListedRecordsAreReadAgainAfterAnyWriteOfAnyConnection)
{
    const auto id = add(trial("Figma", "2026-12-31"));
    const auto services = [&] {
        std::vector<std::string> names;
        for (const Trial& record : must(store::list_trials(store)))
            names.push_back(record.service);
        return names;
    };
    ASSERT_EQ(services(), std::vector<std::string>{"Figma"});

    auto renamed = get(id);
    renamed.service = "Figma Pro";
    // The record keeps its id, so this replaces the listed one instead of adding a second.
    add(renamed);
    EXPECT_EQ(services(), std::vector<std::string>{"Figma Pro"});

    // What a transaction lists is not kept, since it may yet be undone.
    std::ignore = store.transaction([&]() -> store::StoreResult<> {
        // Direct SQL without a save, so the store can't learn of the change from its own
        // operations.
        TRY(store.run("UPDATE trials SET service = 'Undone'"));
        EXPECT_EQ(services(), std::vector<std::string>{"Undone"});
        return fail(store::StoreError{store::StoreError::Kind::database, "no"});
    });
    EXPECT_EQ(services(), std::vector<std::string>{"Figma Pro"});

    auto other_connection = must(store::open(folder / "keldora.db"));
    must(other_connection.run("UPDATE trials SET service = 'Elsewhere'"));
    EXPECT_EQ(services(), std::vector<std::string>{"Elsewhere"});

    // Among many, the rows written are read again, added and taken away where they belong.
    for (int more = 0; more < 40; ++more)
        add(trial(fmt::format("Service {}", more), "2026-12-31"));
    ASSERT_EQ(services().size(), 41U);
    must(store::delete_trial(store, id));
    // With the first record gone, place 10 holds "Service 10", and it has to keep that place after
    // the rename.
    auto middle = must(store::list_trials(store)).at(10);
    middle.service = "Renamed";
    add(middle);
    // Changes the last row by its id, "Service 39", again without going through a save.
    must(store.run("UPDATE trials SET service = 'Last' WHERE id = (SELECT max(id) FROM trials)"));
    auto listed = services();
    EXPECT_EQ(listed.size(), 40U);
    EXPECT_EQ(listed.at(10), "Renamed");
    EXPECT_EQ(listed.back(), "Last");
    // The other connection has not listed before, so it reads from the database and serves as the
    // measure for the list patched up here.
    EXPECT_EQ(must(store::list_trials(store)), must(store::list_trials(other_connection)));
}

TEST_F(StoreOperations, WritesElsewhereLeaveTheListedRecordsToBeReadOnlyWhereTheyChanged)
{
    for (int number = 0; number < 20; ++number)
        add(trial(fmt::format("Service {}", number), "2026-12-31"));
    const auto first = must(store::list_trials(store)).front().id;
    // This count is compared after the writes. If it stands still, the listing was not read again
    // as a whole.
    const auto whole_reads = store.cache().generations();

    // A value, a reminder given and a new record's id live in tables that SQLite tells no row of.
    must(store::put_value(store, "reminders_planned", "2026-12-01T09:00:00Z"));
    must(store::add_given(store,
                          std::array{Given{first, NoticeKind::first, day("2026-12-31"), local("2026-12-24 09:00")}}));
    add(trial("Added", "2026-12-31"));
    // The new record has to show up in the listing even though that was kept.
    EXPECT_EQ(must(store::list_trials(store)).back().service, "Added");
    EXPECT_EQ(store.cache().generations(), whole_reads);

    // Whatever empties the records is still seen, told of row by row or not.
    must(store.run("DELETE FROM trials WHERE service = 'Added'"));
    EXPECT_EQ(must(store::list_trials(store)).size(), 20U);
    must(store.run("DELETE FROM trials"));
    EXPECT_TRUE(must(store::list_trials(store)).empty());
}

TEST_F(StoreOperations, FreeingTheCachedPagesAtRestKeepsTheRecordsAndTheirListing)
{
    // Enough full records to fill the page cache well beyond the 64 KiB asked for below.
    for (int number = 0; number < 300; ++number)
        add(with_every_field());
    must(store::put_value(store, "reminders_planned", "2026-12-01T09:00:00Z"));
    const auto listed = must(store::list_trials(store));
    const auto whole_reads = store.cache().generations();
    const auto held = store.cache_bytes();
    // Makes sure that there is something to free, or the comparison with a quarter of it would say
    // little.
    ASSERT_GT(held, 64 * 1024);

    store.release_memory();
    EXPECT_LT(store.cache_bytes(), held / 4);
    // The records listed stay listed, and the pages come back from the file when they are read again.
    EXPECT_EQ(must(store::list_trials(store)), listed);
    // The equal listing could also have come from a new read; the unchanged count shows that it
    // did not.
    EXPECT_EQ(store.cache().generations(), whole_reads);
    // Reads a single record, which needs its page from the file again.
    EXPECT_EQ(must(store::get_trial(store, listed.back().id)), listed.back());
    EXPECT_EQ(must(store::get_value(store, "reminders_planned")), "2026-12-01T09:00:00Z");
}

TEST_F(StoreOperations, ErasingTracesEmptiesTheLogOrSaysThatItCouldNot)
{
    add(with_every_field());
    must(store::delete_all(store));
    must(store::erase_traces(store));
    // Deleted rows can live on in the write-ahead log, so it has to be cut to nothing and not just
    // marked as done.
    EXPECT_EQ(std::filesystem::file_size(folder / "keldora.db-wal"), 0U);

    add(with_every_field());
    must(store::delete_all(store));
    auto reader = must(sql::Database::open(folder / "keldora.db"));
    // BEGIN alone takes no snapshot in SQLite; the SELECT does. As long as that is held, the log
    // can't be emptied.
    must(reader.execute("BEGIN; SELECT count(*) FROM trials;"));
    // Makes the store give up at once instead of waiting for a reader that this test never ends.
    must(store.execute("PRAGMA busy_timeout = 0"));
    EXPECT_EQ(error_of(store::erase_traces(store)), "Keldora's database had a problem: database is locked");
    EXPECT_GT(std::filesystem::file_size(folder / "keldora.db-wal"), 0U);
}

TEST_F(StoreOperations, AFailedCommitIsRolledBack)
{
    const auto outcome = store.transaction([&]() -> store::StoreResult<> {
        // Puts the foreign key check off until the commit. The event for the missing trial 99 is
        // therefore inserted without an error, and the commit is what fails.
        TRY(store.execute("PRAGMA defer_foreign_keys = 1"));
        return store::insert_event(store, 99, EventKind::added, now, Json::object());
    });
    EXPECT_EQ(error_of(outcome), "Keldora's database had a problem: FOREIGN KEY constraint failed");
    // SQLite leaves a transaction open when its commit fails on a foreign key. Without a rollback
    // the event would still be seen here.
    EXPECT_TRUE(must(store::list_events(store)).empty());
}

} // namespace
} // namespace keldora::test
