/*
 * Checks how trials leave the application as calendar events, spreadsheets and JSON, what deleting
 * everything removes, and what is kept to show at the next launch. The calendar and sheet tests
 * call plain functions with fixed input. The others send commands through `call`, then look at the
 * reply, the data folder and what the fakes wrote down. A fake's answer, such as `shell.save_in`
 * or `opener.works`, has to be set before the command that meets it.
 */
#include "app/data/calendar_file.hpp"
#include "app/data/sheet.hpp"
#include "app_fixture.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "store/database.hpp"
#include "store/trials.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

namespace keldora::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

TEST(Calendar, AnEventStartsOnTheLastDayToCancelOrNotAtAll)
{
    const auto start = [](std::string_view now) {
        // The first argument is the day of the charge, so the last day to cancel is the one before
        // it, 19 December.
        const auto moment =
            app::calendar::event_start(*iso::parse_day("2026-12-20"), *iso::parse_local(now), time_of_day(9, 0));
        return moment ? iso::format(*moment) : "none";
    };
    // Before nine the event takes that hour. Later it starts half an hour from now, so 10:10 gives
    // 10:40. At 23:45 that would be 00:15 on the 20th, too late to cancel, so there is none.
    EXPECT_EQ(start("2026-12-19 08:00:00"), "2026-12-19T09:00:00");
    EXPECT_EQ(start("2026-12-19 10:10:00"), "2026-12-19T10:40:00");
    EXPECT_EQ(start("2026-12-19 23:45:00"), "none");
    EXPECT_EQ(start("2026-12-20 08:00:00"), "none");
}

TEST(Sheet, RowsComeInOrderWithTheirAmounts)
{
    const auto record = [](std::string service, TrialKind kind, Status status, std::optional<std::int64_t> price,
                           std::optional<std::string> currency, BillingPeriod period) {
        return Trial{.kind = kind,
                     .service = std::move(service),
                     .price_minor = price,
                     .currency = std::move(currency),
                     .billing_period = period,
                     .status = status};
    };
    using enum TrialKind;
    using enum Status;
    using enum BillingPeriod;
    // Subscriptions come before trials, then running rows before ended ones, then names without
    // regard to case: `apple` precedes `Banana`, though capitals come first in byte order. The
    // dismissed trial gets no row.
    const auto written = app::sheet::write({record("Banana", trial, active, 1200, "JPY", yearly),
                                            record("Aardvark", trial, converted, std::nullopt, "USD", monthly),
                                            record("Hidden", trial, dismissed, 1, "EUR", monthly),
                                            record("apple", trial, active, 5, std::nullopt, once),
                                            record("alpha", subscription, cancelled, 0, "EUR", weekly),
                                            record("Zeta", subscription, active, 999, "EUR", monthly)},
                                           true);
    // The yearly column scales the price by its period: 999 a month makes 999 × 12 = 11988,
    // written 119,88. Yen have no minor unit, so 1200 stays whole, while a price without a
    // currency gets two decimals and 5 becomes 0,05. A one-time price has no yearly amount.
    // Without a price, the currency and the period are left out too.
    EXPECT_EQ(written.substr(written.find('\n') + 1), "Zeta;Subscription;Running;9,99;EUR;Monthly;119,88;;;;;;\r\n"
                                                      "alpha;Subscription;Cancelled;0,00;EUR;Weekly;;;;;;;\r\n"
                                                      "apple;Trial;Running;0,05;EUR;Once;;;;;;;\r\n"
                                                      "Banana;Trial;Running;1200;JPY;Yearly;1200;;;;;;\r\n"
                                                      "Aardvark;Trial;Charged;;;;;;;;;;\r\n");
}

TEST(Sheet, NoCellRunsAsAFormulaOrSpillsIntoAnother)
{
    EXPECT_EQ(app::sheet::write({}, false),
              "\xEF\xBB\xBFService,Type,Status,Price,Currency,Paid,A year,Started or last paid,"
              "Charges on,Closed on,Found in,Category,Notes\r\n");

    const auto line = [](std::string service, std::string notes, bool comma) {
        const auto written =
            app::sheet::write({Trial{.service = std::move(service), .notes = std::move(notes)}}, comma);
        return written.substr(written.find('\n') + 1);
    };
    // A cell that starts with `=`, `-` or `@` gets an apostrophe in front, which makes a
    // spreadsheet take it as text. The leading space of the notes is kept, but doesn't hide the
    // sign behind it.
    EXPECT_EQ(line("=HYPERLINK(1)", " -2+3", false), "'=HYPERLINK(1),Trial,Running,,,,,,,,,,' -2+3\r\n");
    EXPECT_EQ(line("@Figma", "a\nb\tc\x7f", true), "'@Figma;Trial;Running;;;;;;;;;;a b c \r\n");
    // Quotes go round a cell that holds the separator or a quote. The same service name is
    // therefore quoted between commas and left bare between semicolons, where `a;b` needs them
    // instead.
    EXPECT_EQ(line("Figma, Inc", "say \"hi\"", false), "\"Figma, Inc\",Trial,Running,,,,,,,,,,\"say \"\"hi\"\"\"\r\n");
    EXPECT_EQ(line("Figma, Inc", "a;b", true), "Figma, Inc;Trial;Running;;;;;;;;;;\"a;b\"\r\n");
}

using Data = AppTest;

TEST_F(Data, TheCalendarSaysWhereTheFileWentOrWhyNothingWasAdded)
{
    // The fixture's clock stands at 10:00 on 19 December 2026, so the last day to cancel this
    // trial, the 18th, has gone by. Asked for everything, the command finds nothing to add; asked
    // for this id, it says why.
    const auto today = add_trial("Figma", "2026-12-19");
    EXPECT_EQ(error_of(call("add_to_calendar")), "There are no end dates to add.");
    EXPECT_EQ(error_of(call("add_to_calendar", {{"id", today}})), "It charges too soon to plan a reminder.");
    EXPECT_FALSE(exists(data_folder / "Keldora.ics"));

    add_trial("Canva", "2026-12-29");
    const auto file = std::filesystem::absolute(data_folder / "Keldora.ics").string();
    EXPECT_EQ(must(call("add_to_calendar")), (Json{{"opened", true}, {"path", file}}));
    opener.works = false;
    EXPECT_EQ(error_of(call("add_to_calendar")), "No calendar app opened. Choose a default one first.");

    // Without a browser the file is written, and not handed on.
    const ScopedVariable no_browser{"KELDORA_NO_BROWSER", ""};
    EXPECT_EQ(must(call("add_to_calendar")), (Json{{"opened", false}, {"path", file}}));
    EXPECT_TRUE(exists(data_folder / "Keldora.ics"));
    // The fake writes down a target even when it then reports failure, so the opened and the
    // failed calendar both count, and the last call adds none.
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(Data, TheDemoMakesTheFolderForItsCalendarAndDeletesNoFile)
{
    data_folder = home / "new machine";
    launch({.demo = true});
    ASSERT_TRUE(call("add_to_calendar"));
    EXPECT_EQ(status(data_folder).permissions(), std::filesystem::perms::owner_all);

    ASSERT_TRUE(files::write_atomically(data_folder / "timeline-1.jpg", ""));
    ASSERT_TRUE(files::write_atomically(data_folder / "mail-index-1", ""));
    ASSERT_TRUE(call("delete_all"));
    EXPECT_EQ(files::list(data_folder)->size(), 3);
}

TEST_F(Data, AnExportIsSavedCancelledOrReportedAsFailed)
{
    add_trial("Figma", "2026-12-29");
    auto unpriced = trial("Canva", "2027-01-01");
    unpriced.ends_time = time_of_day(23, 59);
    unpriced.status = Status::dismissed;
    auto database = must(store::open(data_folder / "keldora.db"));
    must(store::save_trial(database, unpriced));
    add_source("imap", "alex@example.com");
    // With `save_in` unset the fake dialog is cancelled, which answers null and not an error.
    EXPECT_EQ(call("export_data"), Json());

    shell.save_in = home / "missing";
    EXPECT_EQ(error_of(call("export_sheet")), "The file couldn't be saved: No such file or directory");

    shell.save_in = home.path();
    const auto path = home / "Keldora 2026-12-19.json";
    EXPECT_EQ(call("export_data"), Json(path.string()));
    const auto content = *files::read(path);
    EXPECT_THAT(content,
                testing::StartsWith(
                    "{\n  \"exported_at\": \"2026-12-19T10:00:00Z\",\n  \"trials\": [\n    {\n      \"id\": 1,"));
    const auto document = *json::parse(content);
    const auto& canva = document["trials"][1];
    // A category that was never set is left out altogether, while a missing price or currency is
    // written as null.
    EXPECT_FALSE(canva.contains("category"));
    EXPECT_EQ(canva["ends_time"], "23:59:00");
    EXPECT_EQ(canva["status"], "dismissed");
    EXPECT_TRUE(canva.contains("price_minor") && canva["price_minor"].is_null() && canva["currency"].is_null());
    EXPECT_EQ(document["events"][0]["trial_id"], 1);
    EXPECT_EQ(document["sources"][0]["account"], "alex@example.com");
    EXPECT_EQ(document["settings"]["notify_at"], "09:00");
}

TEST_F(Data, DeletingEverythingNeverGivesAnIdOutAgain)
{
    const auto id = add_trial("Figma", "2026-12-29");
    ASSERT_TRUE(set({{"onboarded", true}, {"launch_at_login", true}}));
    ASSERT_TRUE(call("delete_all"));

    EXPECT_EQ(app().engine.settings(), Settings{});
    EXPECT_THAT(*files::list(home / ".config/autostart"), IsEmpty());
    // Ids don't start over with the emptied table, so an old id can't come to mean a new trial.
    EXPECT_GT(add_trial("Canva", "2026-12-29"), id);
}

TEST_F(Data, DeletingEverythingLeavesNoCopyOfADamagedDatabase)
{
    const std::string copies[] = {"keldora.damaged.db", "keldora.damaged.db-wal", "keldora.damaged-2.db",
                                  "keldora.replaced.db"};
    for (const auto& name : copies)
        must(files::write_atomically(data_folder / name, "trials"));
    must(files::write_atomically(data_folder / "notes.txt", "mine"));

    ASSERT_TRUE(call("delete_all"));
    for (const auto& name : copies)
        EXPECT_FALSE(exists(data_folder / name)) << name;
    EXPECT_TRUE(exists(data_folder / "notes.txt"));
}

TEST_F(Data, DeletingEverythingSignsOutAndUndoesWhatTheSettingsHadSwitched)
{
    const Source inbox{.kind = SourceKind::imap, .display_name = "localhost", .account = "ada@localhost"};
    must(app().engine.connect_source(inbox, "s3cret", {}));
    add_source("thunderbird");
    ASSERT_TRUE(set({{"appearance", "dark"}, {"menu_bar_only", true}, {"assistants", true}}));
    ASSERT_TRUE(exists(data_folder / "assistants.sock"));
    ASSERT_EQ(must(secrets.get("imap:ada@localhost", {})), "s3cret");
    shell.actions.take();
    // What the settings' defaults bring back is done by the time that the pages are told.
    const auto done_when_told = std::make_shared<std::vector<std::string>>();
    // Each refresh replaces the list with the actions since the one before, so an action that came
    // after the last refresh would be missing from it. The list is shared because the callback
    // stays registered after the test's body returns.
    app().on.refreshed.add([this, done_when_told](const engine::UiState&) { *done_when_told = shell.actions.take(); });

    ASSERT_TRUE(call("delete_all"));
    EXPECT_EQ(must(secrets.get("imap:ada@localhost", {})), std::nullopt);
    EXPECT_THAT(must(app().engine.sources()), IsEmpty());
    EXPECT_FALSE(exists(data_folder / "assistants.sock"));
    EXPECT_THAT(*done_when_told, testing::IsSupersetOf({"theme system", "into taskbar", "show"}));
    EXPECT_EQ(states.take().back()["sources"], Json::array());
}

TEST_F(Data, ADeletionThatCannotBeCommittedLeavesTheStoreInUse)
{
    const auto id = add_trial("Figma", "2026-12-29");
    auto other = *sql::Database::open(data_folder / "keldora.db");
    // A deferred foreign key is checked at the commit, not at the delete. The row in `pin` thus
    // lets the trial be deleted within the transaction, and then makes the commit itself fail.
    ASSERT_TRUE(other.execute(fmt::format(
        "CREATE TABLE pin (trial REFERENCES trials (id) DEFERRABLE INITIALLY DEFERRED); INSERT INTO pin VALUES ({})",
        id)));

    EXPECT_THAT(error_of(call("delete_all")), HasSubstr("FOREIGN KEY"));
    add_trial("Canva", "2026-12-29");
    // Two means that the first trial survived the failed deletion and that the store could still
    // write the second.
    EXPECT_EQ(other.value<std::int64_t>("SELECT count(*) FROM trials"), 2);
}

TEST_F(Data, WhenOnlyTheRebuildingFailsTheApplicationIsResetAllTheSame)
{
    add_trial("Figma", "2026-12-29");
    ASSERT_TRUE(set({{"launch_at_login", true}}));
    // SQLite can't copy a table whose collation it doesn't know.
    auto other = *sql::Database::open(data_folder / "keldora.db");
    // The table starts with a known collation because SQLite refuses to create one with an unknown
    // name. Its schema table can be edited only while `writable_schema` is on.
    ASSERT_TRUE(other.execute("CREATE TABLE odd (name TEXT COLLATE nocase); PRAGMA writable_schema = ON;"
                              "UPDATE sqlite_schema SET sql = replace(sql, 'nocase', 'unknown') WHERE name = 'odd'"));

    EXPECT_THAT(error_of(call("delete_all")), HasSubstr("Keldora's database had a problem"));
    EXPECT_THAT(*app().engine.all_trials(), IsEmpty());
    EXPECT_THAT(*files::list(home / ".config/autostart"), IsEmpty());
}

TEST_F(Data, ALaunchPictureLastsOnlyWhileItIsTrue)
{
    auto& pictures = application->launch_pictures;
    const app::LaunchPictures::Look look{1080, 720, false};
    app().refresh();
    pictures.begin_keeping({800, 600, true})("first");
    // One picture is kept at a time: the second replaces the first although their looks differ. A
    // refresh that finds nothing changed lets it stay.
    pictures.begin_keeping(look)("second");
    app().refresh();
    EXPECT_EQ(pictures.find(look), "second");
    EXPECT_FALSE(pictures.find({800, 600, true}));

    // The picture belongs to the state at the time of `begin_keeping`, not of its delivery. The
    // new trial changes that state, so the kept picture is dropped and the late one ignored.
    const auto late = pictures.begin_keeping(look);
    add_trial("Figma", "2026-12-29");
    late("taken before the change");
    EXPECT_FALSE(pictures.find(look));
}

TEST_F(Data, AKeptFrameComesBackAsAStringThatNoScriptRunsFromAndGoesWithTheData)
{
    const auto& frame = application->launch_pictures.frame;
    const std::string shower = "show();";
    EXPECT_EQ(frame.script(shower), "");

    const std::string hostile = R"({"html":"<p>Ada</p></script><script>alert(1)</script><!--"})";
    ASSERT_TRUE(call("keep_frame", {{"frame", hostile}}));
    const std::string prefix = "window.__KELDORA_FRAME__ = ";
    const std::string suffix = ";\n" + shower;
    const auto handed_text = [&](const std::string& script) {
        return json::parse(script.substr(prefix.size(), script.size() - prefix.size() - suffix.size()));
    };
    const auto script = frame.script(shower);
    ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(suffix)) << script;
    // Without any `<`, neither the closing tag nor the comment opener can end the script early.
    // Parsing the string must still give the frame back unchanged.
    EXPECT_EQ(script.find('<'), std::string::npos) << script;
    EXPECT_EQ(must(handed_text(script)), Json(hostile));

    // Damaged on the disk: half a character, or far too long.
    const std::pair<std::string, bool> damaged[] = {{"\"\xe2\x82</script>", true},
                                                    {std::string(3 * 1024 * 1024, 'x'), false}};
    // The file is written behind the application's back, and `script` reads it afresh. Half a
    // character still ends up in a string that parses, while 3 MiB are not handed on at all.
    for (const auto& [content, handed] : damaged) {
        must(files::write_atomically(data_folder / "first-frame.html", content));
        const auto text = frame.script(shower);
        EXPECT_EQ(text.starts_with(prefix), handed);
        EXPECT_EQ(text.find('<'), std::string::npos);
        if (handed) {
            EXPECT_TRUE(handed_text(text));
        }
    }

    ASSERT_TRUE(call("keep_frame", {{"frame", hostile}}));
    ASSERT_TRUE(call("delete_all"));
    EXPECT_FALSE(exists(data_folder / "first-frame.html"));
    EXPECT_EQ(frame.script(shower), "");
}

TEST_F(Data, AKeptFramesKeyTellsTheStateThatItShows)
{
    auto& frame = application->launch_pictures.frame;
    EXPECT_EQ(frame.key(), "");
    // The key comes from the frame's own JSON and counts only as a string. A number, JSON cut
    // short and plain markup give an empty key, yet keeping them succeeds.
    for (const auto& [kept, key] : std::initializer_list<std::pair<std::string, std::string>>{
             {R"({"key":"4370r6j1dl","html":"<p>Figma</p>"})", "4370r6j1dl"},
             {R"({"key":7,"html":""})", ""},
             {R"({"key":)", ""},
             {"<!--<script>", ""},
         }) {
        ASSERT_TRUE(call("keep_frame", {{"frame", kept}}));
        EXPECT_EQ(frame.key(), key) << kept;
    }
}

TEST_F(Data, AKeptFramesPictureComesWithItOnlyWhenTakenOfThatFrame)
{
    auto& frame = application->launch_pictures.frame;
    // Holds the callbacks instead of taking pictures, so the test decides when and in what order
    // they are delivered.
    std::vector<std::function<void(std::string_view)>> taking;
    frame.photograph_with([&](std::function<void(std::string_view)> keep) { taking.push_back(std::move(keep)); });
    // The space after the last escape matters: an `a` directly behind it would be read as another
    // hex digit.
    const std::string jpeg = "\xff\xd8\xff\xe0 a picture";
    const std::string picture = "window.__KELDORA_FRAME_PICTURE__ = \"data:image/jpeg;base64,/9j/4CBhIHBpY3R1cmU=\";\n";
    const auto handed = [&] { return frame.script("show();").find(picture) != std::string::npos; };

    ASSERT_TRUE(call("keep_frame", {{"frame", "first"}}));
    ASSERT_EQ(taking.size(), 1U);
    taking[0](jpeg);
    EXPECT_TRUE(handed());
    EXPECT_TRUE(frame.script("show();").ends_with(picture + "show();"));

    // Kept again unchanged, as Keldora quits, the frame keeps its picture; a new frame drops it at once, and a
    // picture taken of an earlier one never comes back.
    ASSERT_TRUE(call("keep_frame", {{"frame", "first"}}));
    EXPECT_EQ(taking.size(), 1U);
    ASSERT_TRUE(call("keep_frame", {{"frame", "second"}}));
    ASSERT_TRUE(call("keep_frame", {{"frame", "third"}}));
    EXPECT_FALSE(handed());
    ASSERT_EQ(taking.size(), 3U);
    taking[1](jpeg);
    EXPECT_FALSE(handed());
    taking[2](jpeg);
    EXPECT_TRUE(handed());
    ASSERT_TRUE(call("delete_all"));
    EXPECT_FALSE(exists(data_folder / "first-frame.jpg"));

    // What isn't a JPEG file is not handed on, nor is a picture asked of a window that has gone kept.
    ASSERT_TRUE(call("keep_frame", {{"frame", "fourth"}}));
    must(files::write_atomically(data_folder / "first-frame.jpg", "<script>"));
    EXPECT_EQ(frame.script("show();"), "window.__KELDORA_FRAME__ = \"fourth\";\nshow();");
    // From here no picture is asked for, so `fifth` leaves the count at four. The callback still
    // held belongs to `fourth`, and its picture comes too late.
    frame.photograph_with({});
    ASSERT_TRUE(call("keep_frame", {{"frame", "fifth"}}));
    ASSERT_EQ(taking.size(), 4U);
    taking[3](jpeg);
    EXPECT_FALSE(exists(data_folder / "first-frame.jpg"));
}

TEST_F(Data, TheDemoKeepsItsFrameInTheCacheAndNothingInTheDataFolder)
{
    const ScopedVariable cache{"XDG_CACHE_HOME", (home / "cache").string()};
    data_folder = home / "never made";
    launch({.demo = true});
    const auto& frame = application->launch_pictures.frame;
    EXPECT_EQ(frame.script("show();"), "");

    ASSERT_TRUE(call("keep_frame", {{"frame", "{}"}}));
    EXPECT_FALSE(exists(data_folder));
    EXPECT_EQ(files::read(home / "cache" / "app.keldora" / "demo-frame.html", 10).value_or(""), "{}");
    EXPECT_EQ(frame.script("show();"), "window.__KELDORA_FRAME__ = \"{}\";\nshow();");
}

} // namespace
} // namespace keldora::test
