/*
 * Drives the scanner through scripted mailboxes and checks what a scan leaves in the database, in
 * the keyring and in the state shown to the user. The fixture is also the scanner's judge, and its
 * factory builds mailboxes that hand their reads to the current script, so a test has to set a
 * script before it scans. A scripted cursor is a page number, which lets a script tell a resumed
 * read from a fresh one. One test reads a mailbox file through the Thunderbird reader instead.
 */
#include "base/json.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/thunderbird/thunderbird.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/scanner.hpp"
#include "support/mail.hpp"

#include <latch>
#include <thread>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using Page = connectors::SourceResult<connectors::Batch>;

// The service's name doubles as the mail's id, so two mails for one service carry the same id.
MailMessage mail_from(const std::string& service, std::string subject, std::string body)
{
    return {.id = service,
            .from_name = service,
            .from_address = "hello@" + service + ".example",
            .subject = std::move(subject),
            .text = std::move(body),
            .received = utc("2026-12-18 09:00")};
}

// Plain enough to make a trial without a judge: it says that the trial began, when it ends and
// what it costs then.
MailMessage welcome(const std::string& service)
{
    return mail_from(service, "Your free trial has started",
                     "Welcome! Your trial ends on December 30, 2026. After that you will be charged €9.00 per month.");
}

// Names an end date and a price as welcome() does, but only invites. Unless a judge raises it, it
// makes no record, so it serves as filler.
MailMessage advert(const std::string& service)
{
    return mail_from(service, "Start your free trial today",
                     "Start your 30-day free trial now. Offer ends 31 December 2026. Then €9.00/month. Unsubscribe");
}

/// What a scripted mailbox is asked.
struct Fetch {
    Source source;
    connectors::Secrets& secrets;
    int page; ///< The cursor, which counts pages.
    bool deep;
    std::stop_token stop;

    // Hands back the cursor of the following page: page 2 answers with "3", which the next read
    // gets as its place. `more` asks the scanner to read on within the same scan.
    [[nodiscard]] Page answer(std::vector<MailMessage> mails, bool more = false) const
    {
        return connectors::Batch{std::to_string(page + 1), std::move(mails), more};
    }
};

// As the judge it answers through `opinion`, and its mailboxes answer through `script`. A test can
// replace either one between scans without building another scanner.
class Scanning : public EngineFixture, public engine::Judge {
protected:
    // Keeps its own copy of the row, so a script goes on seeing the source as it was when the
    // reading began, even after the test has changed it in the database.
    struct Mailbox final : connectors::MailSource {
        Mailbox(Scanning& test, const Source& row, connectors::Secrets& keys)
            : connectors::MailSource{row.id}, owner{test}, source{row}, secrets{keys}
        {}

        // A source without a cursor starts at page 0. std::stoi throws on text that isn't a
        // number, so scripted cursors have to be numbers.
        Page read_batch(const connectors::Cursor& cursor, Reach reach, const std::stop_token& stop) override
        {
            return owner.script(
                {source, secrets, std::stoi(cursor.value_or("0")), reach == Reach::subscriptions, stop});
        }

        Scanning& owner;
        Source source;
        connectors::Secrets& secrets;
    };

    std::vector<std::optional<TrialExtraction>> judge(std::span<const MailMessage> mails, std::stop_token) override
    {
        return opinion(mails);
    }

    // Runs the scan to its end before it returns, with a token that can't be stopped, so the
    // results can be checked on the next line.
    void scan() { scanner.scan_task(inbox, {}); }
    Source row() { return must(engine.sources()).at(0); }
    std::vector<std::string> services()
    {
        return must(store.column<std::string>("SELECT service FROM trials ORDER BY id"));
    }

    // Calling it while it is empty throws. It runs on whichever thread scans: the test's own in
    // scan(), the scanner's after start_scans().
    std::function<Page(const Fetch&)> script;
    std::function<std::vector<std::optional<TrialExtraction>>(std::span<const MailMessage>)> opinion =
        [](std::span<const MailMessage> mails) { return engine::NoJudge{}.judge(mails, {}); };
    SourceId inbox = connect("imap", "me", {{"host", "old.example"}}, "old password");
    // Declared last and so destroyed first, while the script and the opinion that it calls on
    // still exist.
    engine::Scanner scanner{engine, *this,
                            [this](const Source& source, connectors::Secrets& keys)
                                -> connectors::SourceResult<std::unique_ptr<connectors::MailSource>> {
                                return std::make_unique<Mailbox>(*this, source, keys);
                            }};
};

// Pages 0 and 1 are stored before page 2 fails, so the place is left at "2". The second scan
// proves it: it would find "Wrong" if it began at another page. The time of the last scan is set
// only once a scan reaches its end.
TEST_F(Scanning, AFailedFetchKeepsTheEarlierPagesAndTheNextScanResumesAfterThem)
{
    script = [](const Fetch& fetch) -> Page {
        if (fetch.page == 2)
            return fail(connectors::SourceError::unreachable("Fastmail"));
        return fetch.answer({welcome(fetch.page == 0 ? "Alpha" : "Beta")}, true);
    };
    scan();
    EXPECT_THAT(services(), ElementsAre("Alpha", "Beta"));
    EXPECT_EQ(row().last_error, "Couldn't reach Fastmail. Keldora will try again.");
    EXPECT_EQ(row().last_scan_at, std::nullopt);

    script = [](const Fetch& fetch) { return fetch.answer({welcome(fetch.page == 2 ? "Gamma" : "Wrong")}); };
    scan();
    EXPECT_THAT(services(), ElementsAre("Alpha", "Beta", "Gamma"));
    EXPECT_EQ(row().last_error, std::nullopt);
    EXPECT_EQ(row().last_scan_at, clock.utc_now());
}

TEST_F(Scanning, ANoteOfMailPassedOverStaysInTheInboxsDetailsUntilTheUserHasSeenIt)
{
    const auto note = "The mail server sent a message that Keldora couldn't read, so it has been passed over.";
    script = [&](const Fetch& fetch) -> Page {
        if (fetch.page == 0) {
            // The error brings a cursor of its own. The scan ends here, and the next one goes on
            // at page 1 instead of meeting the same message again.
            auto passed_over = connectors::SourceError::failed(note);
            passed_over.cursor = "1";
            passed_over.note = true;
            return fail(passed_over);
        }
        if (fetch.page == 2)
            return fail(connectors::SourceError::unreachable("Fastmail"));
        return fetch.answer({welcome(fetch.page == 1 ? "Alpha" : "Beta")});
    };
    const auto details = [&] { return std::pair{row().state, row().last_error}; };
    scan();
    // The inbox is read on: no reason for alarm, but one to tell.
    EXPECT_EQ(details(), std::pair(SourceState::connected, std::optional<std::string>{note}));
    scan();
    EXPECT_THAT(services(), ElementsAre("Alpha"));
    EXPECT_EQ(details(), std::pair(SourceState::connected, std::optional<std::string>{note}));
    // Page 2 fails. The failure is shown in place of the note, which is kept underneath.
    scan();
    EXPECT_EQ(row().last_error, "Couldn't reach Fastmail. Keldora will try again.");
    // Steps over the failing page, whose cursor did not move. Page 3 succeeds, and the note comes
    // back into view.
    must(store.execute("UPDATE sources SET cursor = '3'"));
    scan();
    EXPECT_EQ(row().last_error, note);

    must(engine.notes_seen());
    EXPECT_EQ(row().last_error, std::nullopt);
    scan();
    EXPECT_EQ(row().last_error, std::nullopt);
}

TEST_F(Scanning, APageThatCannotBeStoredEndsTheReadThereAndTheNextScanReadsItAgain)
{
    const std::vector<std::string> names{"Alpha", "Beta", "Gamma", "Delta"};
    std::vector<int> asked;
    script = [&](const Fetch& fetch) {
        asked.push_back(fetch.page);
        return fetch.answer({welcome(names.at(fetch.page))}, fetch.page < 3);
    };
    refuse("INSERT ON trials WHEN NEW.service = 'Gamma'");
    scan();
    EXPECT_THAT(services(), ElementsAre("Alpha", "Beta"));
    // Still the place of the page that failed. A cursor moved on to "3" would lose Gamma for good.
    EXPECT_EQ(row().cursor, "2");
    EXPECT_EQ(row().last_error, "Keldora's database had a problem: refused");

    must(store.execute("DROP TRIGGER refusal"));
    asked.clear();
    scan();
    EXPECT_THAT(services(), ElementsAre("Alpha", "Beta", "Gamma", "Delta"));
    EXPECT_EQ(asked.front(), 2);
    EXPECT_EQ(row().cursor, "4");
}

TEST_F(Scanning, EachKindOfFailureLeavesItsState)
{
    // The cases follow one another on one source. So they also show that a source in need of
    // access is still read, and that an unreachable server puts a source in error back to
    // connected.
    const std::pair<connectors::SourceError, SourceState> cases[] = {
        {connectors::SourceError::needs_access("Sign in."), SourceState::needs_access},
        {connectors::SourceError::failed("Broken."), SourceState::error},
        {connectors::SourceError::unreachable("Gmail"), SourceState::connected},
    };
    for (const auto& failure : cases) {
        script = [&](const Fetch&) -> Page { return fail(failure.first); };
        scan();
        EXPECT_EQ(state().sources.at(0).state, failure.second);
    }

    // An exception from a mailbox must not escape from the scan, nor leave it marked as running.
    script = [](const Fetch&) -> Page { throw std::logic_error{"a bug"}; };
    scan();
    EXPECT_FALSE(state().scanning);
}

TEST_F(Scanning, AMailboxWithoutEndIsReadFiveHundredPagesAtATime)
{
    int fetches = 0;
    // Claims more mail after every page, so the scanner's own limit has to end the read. The saved
    // cursor "500" is where the next scan goes on.
    script = [&](const Fetch& fetch) { return ++fetches, fetch.answer({}, true); };
    changes = 0;
    scan();
    EXPECT_EQ(fetches, 500);
    EXPECT_EQ(row().cursor, "500");
    EXPECT_EQ(changes, 2) << "only that it began and ended";
}

TEST_F(Scanning, AQuickScanTellsOfWhatItFindsAsItGoesButNotAfterEveryPage)
{
    struct Case {
        Duration page;     ///< How long each fetch takes.
        Duration building; ///< How long the pages take to be told.
        int most;          ///< Tellings in the middle of the scan, at most.
    };
    // In the second case the pages alone take 40 × 0.5 = 20 seconds. A tenth of that is two
    // seconds, enough for about two tellings of a second each, so three is the bound.
    const Case cases[] = {
        {100ms, 0ms, 8}, // forty pages in four seconds: twice a second
        {500ms, 1s, 3},  // slow to tell: a tenth of the time goes to it
        {1s, 0ms, 40},   // slow pages: each is told at once
    };
    for (const auto& each : cases) {
        // Trials of earlier cases stay in the database, so each case counts from here. The first
        // names Service 1 to 40 and the second Service 41 to 80, which makes every page a new
        // record.
        const auto first = records().size();
        int pages = 0;
        script = [&](const Fetch& fetch) {
            clock.advance(each.page);
            ++pages;
            return fetch.answer({welcome(fmt::format("Service {}", first + pages))}, pages < 40);
        };
        std::vector<std::size_t> found;
        std::vector<bool> scanning;
        seen = [&](const engine::UiState& state) {
            clock.advance(each.building);
            found.push_back(state.trials.size());
            scanning.push_back(state.scanning);
        };
        scan();
        SCOPED_TRACE(each.most);
        ASSERT_GE(found.size(), 3U);
        // The first telling with the scan running is that it began, and it doesn't count as one
        // from the middle.
        const auto middle = std::count(scanning.begin(), scanning.end(), true) - 1;
        EXPECT_GE(middle, 1) << "the pages saw what was found while it ran";
        EXPECT_LE(middle, each.most);
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        EXPECT_FALSE(scanning.back());
        EXPECT_EQ(found.back() - first, 40U) << "the end tells of all";
    }
}

TEST_F(Scanning, SwitchingSubscriptionsOnReadsAgainFromTheStart)
{
    std::vector<std::pair<int, bool>> asked;
    configure({.subscriptions = false});
    script = [&](const Fetch& fetch) {
        asked.emplace_back(fetch.page, fetch.deep);
        // Switched on while page 1 is being read. The same scan then reads again from page 0 with
        // the wider reach. Switching off later keeps the place, so the last scan asks for page 1.
        if (asked.size() == 2)
            configure({.subscriptions = true});
        return fetch.answer({});
    };
    scan();
    scan();
    EXPECT_EQ(row().config, (Json{{"host", "old.example"}, {"wide", true}}));
    configure({.subscriptions = false});
    scan();

    using testing::Pair;
    EXPECT_THAT(asked, ElementsAre(Pair(0, false), Pair(1, false), Pair(0, true), Pair(1, false)));
    EXPECT_EQ(row().config["wide"], false);
}

// The judge sees at most 400 mails in a scan. Page 0 uses 398, which leaves two for the mails of
// page 1: New and Middle. Plain is clear without a judge, the advert is newer than all of them but
// weaker, and Old is the oldest of the unsure.
TEST_F(Scanning, TheJudgesBudgetGoesToStrongerAndNewerMailFirst)
{
    const auto unsure = [](const char* service, std::string_view received) {
        auto mail = mail_from(service, "Your free trial has started", "Enjoy your free trial.");
        mail.received = utc(received);
        return mail;
    };
    script = [&](const Fetch& fetch) {
        if (fetch.page == 0)
            return fetch.answer(std::vector(398, advert("Noise")), true);
        const auto late_advert = with(advert("Advert"), [](MailMessage& mail) { mail.received += Days{1}; });
        // Pages 1 and 2 send the same five mails. The second time nothing is left of the budget,
        // and no service is recorded twice.
        return fetch.answer({unsure("Old", "2026-12-16 09:00"), unsure("Middle", "2026-12-17 09:00"),
                             unsure("New", "2026-12-18 09:00"), welcome("Plain"), late_advert},
                            fetch.page == 1);
    };
    std::vector<std::string> judged;
    opinion = [&](std::span<const MailMessage> mails) {
        std::vector<std::optional<TrialExtraction>> answers(mails.size());
        for (const auto& mail : mails)
            judged.push_back(mail.id);
        // Raises the first advert, which would otherwise be dropped like the rest.
        if (mails.size() == 398)
            answers.front() = {.kind = MailKind::trial, .signed_up = true, .is_trial = true};
        return answers;
    };
    scan();

    ASSERT_EQ(judged.size(), 400);
    EXPECT_THAT(std::vector(judged.end() - 2, judged.end()), ElementsAre("New", "Middle"));
    EXPECT_THAT(services(), ElementsAre("Noise", "Old", "Middle", "New", "Plain"));
}

TEST_F(Scanning, ASourceRemovedInMidScanStaysRemovedAndSoDoesItsSecret)
{
    script = [&](const Fetch& fetch) {
        must(engine.remove_source(inbox, {}));
        // Writes as a reader with a renewed token would. The call reports success, yet nothing may
        // reach the keyring, since no row is left to delete the secret by.
        EXPECT_TRUE(fetch.secrets.set("imap:me", "refreshed", {}));
        return fetch.answer({welcome("Alpha")});
    };
    scan();
    EXPECT_THAT(state().sources, IsEmpty());
    EXPECT_THAT(records(), IsEmpty());
    EXPECT_EQ(must(secrets.get("imap:me", {})), std::nullopt);
}

TEST_F(Scanning, ASourceConnectedAnewIsNotOverwrittenAndItsOldHostNeverGetsTheNewPassword)
{
    std::vector<std::string> logins;
    script = [&](const Fetch& fetch) -> Page {
        const auto host = fetch.source.config["host"].get<std::string>();
        if (host == "old.example") {
            // The account is connected again while its old row is being read. What this reading
            // writes from now on must not replace the new password.
            connect("imap", "me", {{"host", "new.example"}}, "new password");
            EXPECT_TRUE(fetch.secrets.set("imap:me", "stale", {}));
        } else {
            EXPECT_EQ(fetch.source.last_error, std::nullopt);
        }
        // For the old reading the keyring gives an error, and TRY leaves the script before a login
        // is noted. The same scan then opens the new row, which makes the one login in the list.
        logins.push_back(host + ": " + *TRY(fetch.secrets.get("imap:me", {})));
        return fetch.answer({});
    };
    scan();
    EXPECT_THAT(logins, ElementsAre("new.example: new password"));
    EXPECT_EQ(row().config, (Json{{"host", "new.example"}, {"wide", true}}));
    EXPECT_EQ(row().last_scan_at, clock.utc_now());
}

TEST_F(Scanning, RefreshedTokensAreKeptOrTheFailureIsReported)
{
    const auto keys = engine.secrets_for_read(inbox);
    must(keys->set("imap:me", "refreshed", {}));
    EXPECT_EQ(must(secrets.get("imap:me", {})), "refreshed");

    // Makes the row unreadable. The token that can't be saved must come back as an error and not
    // pass for kept.
    must(store.run("UPDATE sources SET state = 'nonsense'"));
    EXPECT_THAT(error_of(keys->set("imap:me", "lost", {})), StartsWith("Keldora's database had a problem"));
}

TEST_F(Scanning, ASecretStaysAsItWasWhenItsRowCannotBeWritten)
{
    refuse("INSERT ON sources");
    // A new one would have no row to delete it by; a renewed one would go to the old row's server.
    const std::pair<SourceKind, std::optional<std::string>> cases[] = {
        {SourceKind::gmail, std::nullopt},
        {SourceKind::imap, "old password"},
    };
    for (const auto& [kind, kept] : cases) {
        EXPECT_FALSE(engine.connect_source({.kind = kind, .account = "me", .config = {{"host", "new.example"}}},
                                           "new secret", {}));
        EXPECT_EQ(must(secrets.get(fmt::format("{}:me", name_of(kind)), {})), kept) << name_of(kind);
    }
}

TEST_F(Scanning, OneSourceIsReadOnceAtATimeAndStoppingLeavesNoError)
{
    std::latch waiting{1};
    std::atomic<int> fetches = 0;
    script = [&](const Fetch& fetch) -> Page {
        ++fetches;
        waiting.count_down();
        clock.sleep_for(Days{1}, fetch.stop);
        return fail(connectors::stopped_error());
    };
    scanner.start_scans();
    waiting.wait();
    // The background read still holds the source, so this returns without a second fetch.
    scan();
    scanner.stop();

    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(state().scanning);
    EXPECT_EQ(row().last_error, std::nullopt);
}

TEST_F(Scanning, AKeyringThatWaitsForAPersonHoldsUpNeitherEditsNorQuitting)
{
    // A keyring that waits for a person. `asked` tells the test that the removal has reached it,
    // and `refused` lets the test choose when the person says no.
    struct Locked final : connectors::MemorySecrets {
        connectors::SourceResult<> remove(const std::string&, const std::stop_token&) override
        {
            asked.count_down();
            refused.wait();
            return fail(connectors::SourceError::failed("It stayed locked."));
        }
        std::latch asked{1};
        std::latch refused{1};
    } keyring;
    engine::Engine patient{must(engine::open_store(folder / "data")), {.clock = clock, .secrets = keyring}};
    std::jthread removal{[&] { EXPECT_EQ(error_of(patient.remove_source(inbox, {})), "It stayed locked."); }};
    keyring.asked.wait();

    // This source has no secret, so its removal doesn't wait for the keyring. It would hang if the
    // engine held a lock while the other removal waits.
    EXPECT_TRUE(patient.remove_source(must(patient.connect_source({.kind = SourceKind::thunderbird}, {}, {})), {}));
    std::stop_source quit;
    quit.request_stop();
    // The token is already stopped, so the read gives up instead of waiting behind the removal.
    EXPECT_FALSE(patient.secrets_for_read(inbox)->get("imap:me", quit.get_token()));

    keyring.refused.count_down();
    removal.join();
    EXPECT_EQ(row().id, inbox);
}

TEST_F(Scanning, AMailProgramsFileIsReadInItsOrderAcrossPages)
{
    // More than a page, each of them decoded in several shares at once.
    constexpr int count = 450;
    std::string file;
    std::vector<std::string> expected;
    for (int number = 0; number < count; ++number) {
        // Names that differ in letters, which is how services tell apart.
        const std::string service{
            'Q', static_cast<char>('a' + number / 26 % 26), static_cast<char>('a' + number % 26), 'o', 'r', 'a'};
        // Each mail is a second newer than the one before. There are 26 × 26 = 676 names, so 450
        // mails don't repeat one: number 27 is Qbbora and number 449 is Qrhora.
        file += mbox_entry(fmt::format("From: {0} <hello@{0}.example>\nSubject: Your free trial has started\n"
                                       "Date: {1}\n\n{2}\n",
                                       service, date_header(clock.utc_now() - Days{1} + std::chrono::seconds{number}),
                                       welcome(service).text));
        expected.push_back(service);
    }
    const auto mailbox = folder.write("mail/a.default/Mail/Local Folders/Inbox", file);
    folder.write("mail/a.default/Mail/Local Folders/Inbox.msf", "");
    // The file system stamps the file with the machine's time, while the reader goes by the test's
    // clock.
    std::filesystem::last_write_time(mailbox, std::chrono::file_clock::from_sys(clock.utc_now() - 1h));

    engine::Scanner reading{
        engine, *this,
        [&](const Source& source,
            connectors::Secrets&) -> connectors::SourceResult<std::unique_ptr<connectors::MailSource>> {
            return std::make_unique<thunderbird::Thunderbird>(thunderbird::Roots{folder / "mail"}, source.id, clock);
        }};
    reading.scan_task(inbox, {});
    EXPECT_EQ(services(), expected);
    // The file is read to its end, whatever else its place keeps to know the file again.
    const auto place = json::parse(row().cursor.value()).value();
    EXPECT_EQ(place.at("a.default/Mail/Local Folders/Inbox").at("offset"), file.size());
}

TEST_F(Scanning, ScansBesideEditsLoseNothingOfEither)
{
    constexpr int pages = 6;
    script = [](const Fetch& fetch) -> Page {
        TRY(fetch.secrets.set("imap:" + fetch.source.account, "refreshed", fetch.stop));
        // Past the last page the cursor stays at "6", so a later scan finds nothing new and the
        // end can be recognised.
        if (fetch.page >= pages)
            return connectors::Batch{std::to_string(pages)};
        std::vector mails(40, advert("Noise"));
        mails.push_back(welcome("Shared"));
        mails.push_back(welcome(fmt::format("Of{}{}", fetch.source.account, fetch.page)));
        return fetch.answer(std::move(mails), true);
    };
    connect("imap", "you", nullptr, "password");
    connect("imap", "they", nullptr, "password");

    scanner.start_scans();
    constexpr int edits = 20;
    for (int edit = 0; edit < edits; ++edit) {
        const TrialId id =
            must(engine.save_trial({.service = "By hand", .ends_on = day("2027-01-01"), .currency = "EUR"}));
        must(engine.snooze(id));
        must(engine.set_category(id, "Mine"));
        must(engine.plan_reminders(clock.now()));
        std::ignore = engine.take_found();
        // Reconnects an account whose scan may still be running, and asks for another. Whatever is
        // read twice must not be recorded twice.
        scanner.start_scans(connect("imap", "you", nullptr, "password"));
    }
    // Cursors at their end aren't enough, because a scan may still be running, so the wait asks
    // for both.
    EXPECT_TRUE(eventually([&] {
        const auto sources = must(engine.sources());
        return std::ranges::count(sources, std::to_string(pages), &Source::cursor) == 3 && !state().scanning;
    }));
    scanner.stop();

    // 20 trials by hand, one Shared that the three mailboxes merge into, and 3 × 6 of their own
    // make 39. The adverts add none.
    EXPECT_EQ(records().size(), edits + 1 + 3 * pages);
    EXPECT_EQ(must(store.value<std::int64_t>("SELECT count(*) FROM trials WHERE category = 'Mine' AND snoozed_until")),
              edits);
}

} // namespace
} // namespace keldora::test
