/*
 * Builds small Apple Mail stores on disk, with an SQLite index and message files, and reads them
 * through the connector. The fixture adds index rows and files separately, so a test can leave out
 * or spoil either. Each fetch passes on the cursor of the one before, and the tests check the
 * subjects found, the cursor and the errors. The work folder must be empty after each fetch,
 * whether it succeeded or failed.
 */
#include "connectors/apple_mail/apple_mail.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/apple_mail/account.hpp"
#include "connectors/apple_mail/index.hpp"
#include "connectors/apple_mail/mail_store.hpp"
#include "connectors/folder_names.hpp"
#include "store/database.hpp"
#include "support/builders.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

/// A store whose index stays open, as it does while Apple Mail runs: new rows are only in its log.
class AppleMailTest : public testing::Test {
protected:
    // Members are built in this order, and source and index need the folders above them.
    ScratchFolder root;
    ScratchFolder work;
    ManualClock clock{utc("2026-12-19 10:00")};
    apple_mail::AppleMail source{root.path(), work.path(), 1, clock};
    // An empty file is a valid new SQLite database, so the tables can be created in it straight
    // away.
    sql::Database index = must(sql::Database::open(root.write("V10/MailData/Envelope Index", "")));
    // Holds the latest result, whose cursor the next fetch starts from. Assigning batch.cursor
    // makes a test start elsewhere.
    connectors::Batch batch;

    AppleMailTest()
    {
        must(index.execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;"
                           "CREATE TABLE mailboxes (ROWID INTEGER PRIMARY KEY, url TEXT UNIQUE);"
                           "CREATE TABLE messages (ROWID INTEGER PRIMARY KEY, date_received, mailbox, deleted)"));
    }

    void add_row(std::int64_t row, std::string_view url = "imap://account/INBOX", Duration age = 1h)
    {
        // The unique url makes this add a mailbox once. The second statement then finds its ROWID
        // by url, and stores the message as not deleted.
        must(index.run("INSERT OR IGNORE INTO mailboxes (url) VALUES (?1)", url));
        must(index.run("INSERT INTO messages SELECT ?1, ?2, ROWID, 0 FROM mailboxes WHERE url = ?3", row,
                       unix_seconds(clock.utc_now() - age), url));
    }

    void add_file(const std::string& path, std::string_view subject) const
    {
        // An .emlx file is a byte count on a line of its own, that many bytes of message, then a
        // property list. The spaces after the count must be tolerated, and the XML must not end up
        // in the message text.
        const auto raw = fmt::format("From: news@shop.example\nSubject: {}\n\nHello", subject);
        root.write("V10/" + path, fmt::format("{}   \n{}<?xml version=\"1.0\"?>", raw.size(), raw));
    }

    /// The cursor without what it has learned of the accounts' servers.
    [[nodiscard]] std::string position() const
    {
        auto place = must(json::parse(batch.cursor.value_or("")));
        place.erase("servers");
        return json::write(place);
    }

    Texts fetch(Reach reach = Reach::trials)
    {
        // The old cursor goes in and the whole batch is replaced, so messages of an earlier fetch
        // are gone afterwards.
        batch = must(source.fetch(batch.cursor, reach));
        EXPECT_TRUE(fs::is_empty(work.path()));
        return subjects_of(batch.messages);
    }
};

TEST_F(AppleMailTest, FindsEachMessageInItsMailboxsFolders)
{
    // Both files exist for this row, and the complete one wins over the partial one.
    add_row(999, "imap://account/INBOX", 1h);
    add_file("account/INBOX.mbox/Messages/999.emlx", "whole");
    add_file("account/INBOX.mbox/Messages/999.partial.emlx", "superseded");
    // Each part of the url is decoded and becomes a nested .mbox folder. Row 1000 lies under
    // Data/1, because its thousands are 1.
    add_row(1000, "imap://account/Bills%20&%20Receipts/2026", 2h);
    add_file("account/Bills & Receipts.mbox/2026.mbox/Data/1/Messages/1000.partial.emlx", "partial");
    add_row(123456, "imap://account/INBOX", 3h);
    // The folders are the digits of the row's thousands in reverse: 123456 gives 123, hence 3/2/1.
    add_file("account/INBOX.mbox/UUID/Data/3/2/1/Messages/123456.emlx", "deep");

    ASSERT_EQ(fetch(), (Texts{"deep", "partial", "whole"}));
    EXPECT_EQ(batch.messages[0].id, "apple-mail:123456");
    EXPECT_EQ(batch.messages[0].text, "Hello");
    EXPECT_EQ(batch.messages[0].received, clock.utc_now() - 3h);
    EXPECT_EQ(position(), R"({"row":123456,"version":"V10"})");
    // The cursor has passed the last row, so nothing is given twice.
    EXPECT_EQ(fetch(), Texts{});
}

TEST_F(AppleMailTest, ReadsMailForTheAccountThatItsMailboxNames)
{
    // The account is encoded in the mailbox url but decoded in the folder's name. The subject is
    // the row number, which tells the mails apart.
    const auto add_mail = [&](std::int64_t row, std::string_view account, std::string_view to) {
        add_row(row, fmt::format("imap://{}/INBOX", account));
        const auto raw = fmt::format("Received: from mail.shop.example (mail.shop.example. [198.51.100.7]) by "
                                     "mx.google.com\nAuthentication-Results: mx.google.com; dkim=pass\n"
                                     "From: news@shop.example\nTo: {}\nSubject: {}\n\nHello",
                                     to, row);
        root.write(fmt::format("V10/{}/INBOX.mbox/Messages/{}.emlx", connectors::decode_segment(account), row),
                   fmt::format("{}\n{}", raw.size(), raw));
    };
    add_mail(1, "ada%40example.org@imap.gmail.com", "Ada <ada@example.org>");
    add_mail(2, "ada%40example.org@imap.gmail.com", "bob@example.org");
    add_mail(3, "account", "ada@example.org");

    // The first mail is addressed to the account's own address and the second to somebody else.
    // The third account's url names neither address nor server, so its authentication results are
    // left out although the mail carries the same header.
    ASSERT_EQ(fetch(), (Texts{"1", "2", "3"}));
    EXPECT_EQ(batch.messages[0].authentication, Texts{"mx.google.com; dkim=pass"});
    EXPECT_TRUE(batch.messages[0].to_owner);
    EXPECT_FALSE(batch.messages[1].to_owner);
    EXPECT_TRUE(batch.messages[2].authentication.empty());
    EXPECT_FALSE(batch.messages[2].to_owner);

    // Addresses are decoded and lowered, and the login method and port are ignored. A user name
    // without a domain isn't taken for an address.
    const std::tuple<std::string_view, Texts, std::optional<std::string>> urls[] = {
        {"imap://Ada%40Example.org;AUTH=*@outlook.office365.com:993/INBOX", {"ada@example.org"}, "Microsoft"},
        // A host that we don't know leaves the address to tell.
        {"imap://ada%40icloud.com@mail.example.org/INBOX", {"ada@icloud.com"}, "iCloud"},
        {"imap://ada@imap.example.org/INBOX", {}, std::nullopt},
        {"ews://4A0B1C2D-0000-4000-8000-00000000AAAA/Inbox", {}, std::nullopt},
    };
    for (const auto& [url, addresses, server] : urls) {
        const auto inbox = apple_mail::inbox_of(url);
        EXPECT_EQ(inbox.addresses, addresses) << url;
        EXPECT_EQ(inbox.server ? std::optional{inbox.server->name} : std::nullopt, server) << url;
    }
}

TEST_F(AppleMailTest, LearnsTheServerOfAnAccountThatItsUrlDoesntName)
{
    const auto account = "4A0B1C2D-0000-4000-8000-00000000AAAA";
    const auto add_mail = [&](std::int64_t row) {
        add_row(row, fmt::format("imap://{}/INBOX", account));
        // The remainder spreads the mail over ten sender domains, each signed by the domain it is
        // sent from. Row 31 comes from shop1.
        const auto raw = fmt::format("Authentication-Results: mail.home.example; dkim=pass header.d=shop{0}.example\n"
                                     "From: news@shop{0}.example\nSubject: {1}\n\nHello",
                                     row % 10, row);
        root.write(fmt::format("V10/{}/INBOX.mbox/Messages/{}.emlx", account, row),
                   fmt::format("{}\n{}", raw.size(), raw));
    };
    for (std::int64_t row = 1; row < 30; ++row)
        add_mail(row);
    // The 29 mails here are too few to learn the server from, while the 31 reached below are
    // enough.
    ASSERT_EQ(fetch().size(), 29U);
    EXPECT_TRUE(batch.messages.back().authentication.empty()) << "too little mail to tell";

    add_mail(30);
    add_mail(31);
    ASSERT_EQ(fetch(), (Texts{"30", "31"}));
    EXPECT_EQ(batch.messages.back().authentication, Texts{"mail.home.example; dkim=pass header.d=shop1.example"});
    // What was learned travels in the cursor, so later fetches can use it. This is the part that
    // position() removes.
    EXPECT_TRUE(text::contains(*batch.cursor, R"("servers":{"imap://4A0B1C2D-0000-4000-8000-00000000AAAA":)"));
}

TEST_F(AppleMailTest, LeavesOutJunkOldDeletedAndUnusableMailAndStaysInsideTheStore)
{
    add_row(1, "imap://account/Junk");
    add_file("account/Junk.mbox/Messages/1.emlx", "junk");
    // At 91 days this is too old for Reach::trials, but Reach::subscriptions finds it below.
    add_row(2, "imap://account/INBOX", Days{91});
    add_row(3);
    must(index.run("UPDATE messages SET deleted = 1 WHERE ROWID = 3"));
    add_file("account/INBOX.mbox/Messages/2.emlx", "old");
    add_file("account/INBOX.mbox/Messages/3.emlx", "deleted");
    add_row(4);
    // Without the byte count on its first line the file can't be used. It is passed over and not
    // remembered as missing.
    root.write("V10/account/INBOX.mbox/Messages/4.emlx", raw_mail("no length", clock.utc_now()));
    add_row(5);
    // The count promises more than the file holds, so the mail is read as far as it goes. The plus
    // sign is accepted.
    root.write("V10/account/INBOX.mbox/Messages/5.emlx", "+99999\n" + raw_mail("cut short", clock.utc_now()));
    // %2E%2E decodes to "..", which would lead out of V10 to a file that does exist. The row is
    // treated as missing instead of being read.
    add_row(6, "imap://%2E%2E/INBOX");
    add_file("../INBOX.mbox/Messages/6.emlx", "outside");

    EXPECT_EQ(fetch(), Texts{"cut short"});
    EXPECT_EQ(position(), R"({"row":6,"version":"V10","missing":[6]})");
    // A cursor of another store version, with a row of the wrong type or that isn't JSON starts
    // the reading over from the first row.
    for (const auto* const spoiled : {R"({"row":6,"version":"V9"})", R"({"row":"6","version":"V10"})", "{"}) {
        batch.cursor = spoiled;
        EXPECT_EQ(fetch(Reach::subscriptions), (Texts{"old", "cut short"})) << spoiled;
    }
}

TEST_F(AppleMailTest, WaitsThreeDaysForAFile)
{
    add_row(1);
    add_row(2);
    // At 73 hours this row is past the three days, so its absent file is given up at once. Rows 1
    // and 2 are an hour old and are remembered.
    add_row(3, "imap://account/INBOX", 73h);
    EXPECT_EQ(fetch(), Texts{});
    EXPECT_EQ(position(), R"({"row":3,"version":"V10","missing":[1,2]})");

    add_file("account/INBOX.mbox/Messages/1.emlx", "late");
    // Row 1 lies behind the cursor's row 3 and is found again through the missing list.
    EXPECT_EQ(fetch(), Texts{"late"});
    EXPECT_EQ(position(), R"({"row":3,"version":"V10","missing":[2]})");

    // Row 2 is now 72 + 1 = 73 hours old and leaves the list.
    clock.advance(72h);
    fetch();
    EXPECT_EQ(position(), R"({"row":3,"version":"V10"})");
}

TEST_F(AppleMailTest, PagesByFourHundredRowsAndRemembersFiveHundredMissing)
{
    // None of these rows has a file, so each one counts as missing.
    for (int row = 1; row <= 800; ++row)
        add_row(row);
    fetch();
    EXPECT_TRUE(batch.more);
    EXPECT_TRUE(position().starts_with(R"({"row":400,)"));

    fetch();
    EXPECT_FALSE(batch.more);
    // Two commas separate the three fields, and 500 remembered rows have 499 between them. The
    // other 300 of the 800 are forgotten.
    EXPECT_EQ(std::ranges::count(position(), ','), 2 + 499);
}

TEST_F(AppleMailTest, UsesTheNewestStore)
{
    // Versions are compared as numbers, so 9 is below 10. V12x and V-13 aren't plain version
    // numbers, and V11 is a file, not a folder.
    for (const auto* const name : {"V9/x", "V12x/x", "V11", "V-13/x"})
        root.write(name, "");
    EXPECT_EQ(must(apple_mail::newest_store(root.path())), root / "V10");
}

TEST_F(AppleMailTest, SaysWhyItCannotReadAndLeavesNoCopy)
{
    const auto error_for = [&](const fs::path& folder) {
        // A fresh source without a cursor, so that nothing from the fixture's own source affects
        // the error.
        auto error = error_of(apple_mail::AppleMail{folder, work.path(), 1, clock}.fetch({}, Reach::trials));
        EXPECT_TRUE(fs::is_empty(work.path()));
        return error;
    };
    // A version folder without an index counts as Apple Mail not being set up, the same as a
    // folder that is missing.
    root.write("no index/V1/x", "");
    // The right size for a database page, but without the header that SQLite looks for.
    root.write("damaged/V1/MailData/Envelope Index", std::string(4096, 'x'));
    for (const auto* const name : {"missing", "V10", "no index"})
        EXPECT_EQ(error_for(root / name), "Apple Mail hasn't been set up on this computer.") << name;
    EXPECT_EQ(error_for(root / "no index/V1/x"), "Apple Mail couldn't be read: Not a directory");
    EXPECT_EQ(error_for(root / "damaged"), "Apple Mail's index couldn't be read: file is not a database");

    // Permissions bind root only while it reads files as somebody else.
    fs::permissions(root / "damaged", fs::perms::none);
    // This changes the user for file access alone, so the process keeps the right to change back.
    // The result is stored and compared after the user and the permissions are restored, since a
    // failed check must not leave either changed.
    setfsuid(65534);
    const auto refused = apple_mail::AppleMail{root / "damaged", work.path(), 1, clock}.fetch({}, Reach::trials);
    setfsuid(geteuid());
    fs::permissions(root / "damaged", fs::perms::owner_all);
    EXPECT_EQ(refused.error(),
              connectors::SourceError::needs_access("Keldora isn't allowed to read Apple Mail's folder."));
}

TEST_F(AppleMailTest, RemovesOnlyLeftoverCopies)
{
    // The copy with a suffix is removed, while the folder named just mail-index stays.
    work.write("mail-index-0123/index", "");
    work.write("mail-index/index", "");
    apple_mail::remove_index_copies(work.path());
    EXPECT_FALSE(fs::exists(work / "mail-index-0123"));
    EXPECT_TRUE(fs::exists(work / "mail-index/index"));
}

} // namespace
} // namespace keldora::test
