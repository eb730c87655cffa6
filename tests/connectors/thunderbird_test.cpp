/*
 * Tests the Thunderbird connector on profiles built in a scratch folder, first with many mails to
 * a file, then with a file for each mail. ThunderbirdTest writes folder files of a chosen age; its
 * fetch() hands the last batch's cursor back to the source, so consecutive calls act as one reader
 * that goes on where it stopped, and clearing the batch starts over. ThunderbirdMaildirTest
 * inherits this and adds a profile with settings, and deliver() to place single messages.
 */
#include "connectors/thunderbird/thunderbird.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "support/builders.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

class ThunderbirdTest : public testing::Test {
protected:
    // The file's path under the root is also its key in cursors and message ids.
    const std::string inbox = "a.default/Mail/Local Folders/Inbox";
    ScratchFolder root;
    ManualClock clock{utc("2026-12-19 10:00")};
    thunderbird::Thunderbird source{{root.path()}, 1, clock};
    connectors::Batch batch;

    // A folder file is passed over unless an .msf file lies beside it, so an empty one is written
    // first. The modification time is counted from the manual clock, because the last message of a
    // file that changed seconds ago is held back as perhaps unfinished; a minute is old enough,
    // and a negative age puts the time in the future.
    void write(const std::string& name, std::string_view content, Duration ago = 1min) const
    {
        root.write(name + ".msf", "");
        fs::last_write_time(root.write(name, content), std::chrono::file_clock::from_sys(clock.utc_now() - ago));
    }

    [[nodiscard]] std::string entry(std::string_view subject, Duration age = 1h,
                                    std::string_view body = "Hello\n") const
    {
        return mbox_entry(raw_mail(subject, clock.utc_now() - age, body));
    }

    Texts fetch(Reach reach = Reach::trials)
    {
        batch = must(source.fetch(batch.cursor, reach));
        return subjects_of(batch.messages);
    }

    /// How far the cursor says the inbox has been read.
    [[nodiscard]] std::uint64_t inbox_offset() const
    {
        // The spot is an object with an offset when the cursor also marks the last mail read, and
        // a bare number otherwise.
        const auto spot = must(json::parse(batch.cursor.value_or(""))).at(inbox);
        return spot.is_object() ? spot.at("offset").get<std::uint64_t>() : spot.get<std::uint64_t>();
    }

    static Texts keys(const thunderbird::Roots& roots)
    {
        Texts found;
        for (const auto& file : thunderbird::mail_files(roots))
            found.push_back(file.key);
        return found;
    }
};

TEST_F(ThunderbirdTest, FindsTheFoldersThatHoldReceivedMail)
{
    // In the order in which the files are listed, with capitals first. Deep lies under eight
    // folders below Mail and is still found; Deeper lies under nine and is not.
    const Texts read{"Profiles/b/ImapMail/host/Archives.sbd/2026", "Profiles/b/ImapMail/host/Binance",
                     "a/Mail/1/2/3/4/5/6/7/8/Deep", "a/Mail/Local Folders/Inbox"};
    for (const auto& name : read)
        write(name, "");
    for (const auto* const name :
         {"Trash", "Sent.sbd/2025", "Templates", "Unsent Messages", "Junk.sbd.sbd/Old", "1/2/3/4/5/6/7/8/9/Deeper"})
        write(std::string{"a/Mail/"} + name, "");
    // These two fail for one reason each: the first has no summary, the second has one but is a
    // symbolic link.
    root.write("a/Mail/Without summary", "");
    root.write("a/Mail/Link.msf", "");
    fs::create_symlink(root.write("elsewhere", ""), root / "a/Mail/Link");

    EXPECT_EQ(keys({root.path()}), read);
    EXPECT_EQ(keys({root / ""}), read);
}

TEST_F(ThunderbirdTest, ReadsEveryRootButNoFileTwice)
{
    // Two separate files with the same path inside their roots. The first is reached through home
    // and again through config, but is listed once.
    write("disk/profile/Mail/Inbox", "");
    write("snap/profile/Mail/Inbox", "");
    fs::create_directory(root / "home");
    fs::create_symlink(root / "disk/profile", root / "home/profile");
    fs::create_symlink(root / "home", root / "config");

    // Files of the first root have keys relative to it, and the one of a later root has its full
    // path, so the two inboxes don't share a key. A missing root is passed over.
    EXPECT_EQ(keys({root / "home", root / "config", root / "missing", root / "snap"}),
              (Texts{"profile/Mail/Inbox", root / "snap/profile/Mail/Inbox"}));
}

TEST_F(ThunderbirdTest, SaysWhatTheUserHasToSetUp)
{
    EXPECT_EQ(source.fetch({}, Reach::trials).error(),
              connectors::SourceError::needs_access("Thunderbird hasn't been set up on this computer."));
    write(inbox, "");
    EXPECT_TRUE(
        error_of(source.fetch({}, Reach::trials)).starts_with("Thunderbird isn't keeping mail on this computer."));
}

TEST_F(ThunderbirdTest, SplitsMessagesAndLeavesOutOldDeletedAndUndatedOnes)
{
    const std::string body = "Hi\n\nFrom now on\nyou pay: 9 EUR\nFrom here\nNote: no blank line before\n";
    // The status is a hexadecimal set of flags in which 0008 marks a deleted mail: 0009 is read
    // and deleted, 0001 just read.
    const auto flagged = [&](const std::string& status) {
        return mbox_entry("X-Mozilla-Status: " + status + "\n" + raw_mail(status, clock.utc_now() - 2h));
    };
    const auto first = "stray bytes\n\n" + entry("prose", 1h, body);
    const auto content = first + flagged("0009") + flagged("0001") + mbox_entry("From: a@shop.example\n\nUndated\n") +
                         text::replace_all(entry("crlf", 2h), "\n", "\r\n") + entry("old", Days{91}) +
                         entry("ancient", Days{401});
    write(inbox, content);

    // Sorted by date, not by place in the file: 0001 and crlf are two hours old, prose is one. The
    // mail of 91 days is too old for trials but comes with subscriptions; the one of 401 days
    // comes with neither.
    ASSERT_EQ(fetch(), (Texts{"0001", "crlf", "prose"}));
    EXPECT_EQ(batch.messages.back().text, body + "\n");
    // The number in the id is the offset where the message ends, which for prose is the end of
    // first, stray bytes included.
    EXPECT_EQ(batch.messages.back().id, fmt::format("thunderbird:{}:{}", inbox, first.size()));
    EXPECT_EQ(inbox_offset(), content.size());

    batch = {};
    EXPECT_EQ(fetch(Reach::subscriptions), (Texts{"old", "0001", "crlf", "prose"}));
}

TEST_F(ThunderbirdTest, TakesAFromLineForASeparatorOnlyInThunderbirdsForm)
{
    // Each body goes on after its "From " line with a line that looks like a header.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"prose", "Your trial has begun.\n\nFrom here on it is free.\nNote: it ends on 19 January 2027.\n"},
        {"day", "Welcome.\n\nFrom 1 January you pay 9.99 EUR a month.\nNote: the trial ends on 19 January 2027.\n"},
        {"quoted", "> Forwarded\n\nFrom: Shop <news@shop.example>\nNote: the trial ends on 19 January 2027.\n"},
        {"weekday", "\nFrom Mon Dec 28 on you pay.\nNote: the trial ends on 19 January 2027.\n"},
        {"crlf", "Hi\r\n\r\nFrom now on: 9 EUR\r\nNote: the trial ends on 19 January 2027.\r\n"},
    };
    std::string content;
    Texts subjects;
    for (const auto& [subject, body] : cases) {
        // Ages fall from 10 hours to 6, so sorting by date keeps the order of the file; the mails
        // added below are one hour old and follow.
        content += entry(subject, 10h - std::chrono::hours(subjects.size()), body);
        subjects.emplace_back(subject);
    }
    // The separators that Thunderbird writes, and those of mail that was brought in from elsewhere.
    for (const auto* const separator :
         {"From - Mon Dec 28 09:00:00 2026\n", "From someone@example.com Mon Dec 28 09:00:00 2026\r\n",
          "From MAILER-DAEMON Fri Jan  1 00:00:00 2027 +0100\n"}) {
        subjects.push_back(fmt::format("after {}", subjects.size()));
        content += separator + raw_mail(subjects.back(), clock.utc_now() - 1h) + "\n";
    }
    write(inbox, content);

    ASSERT_EQ(fetch(), subjects);
    for (std::size_t at = 0; at < std::size(cases); ++at)
        EXPECT_EQ(batch.messages[at].text, std::string{cases[at].second} + "\n") << cases[at].first;
}

TEST_F(ThunderbirdTest, FollowsAFileThatGrowsAndShrinks)
{
    const auto one = entry("one");
    const auto two = entry("two");
    const auto three = entry("three");
    write(inbox, one);
    EXPECT_EQ(fetch(), Texts{"one"});
    EXPECT_EQ(fetch(), Texts{});
    write(inbox, one + two);
    EXPECT_EQ(fetch(), Texts{"two"});
    // Three and one are together longer than one and two, so the size alone doesn't show the
    // change. The old offset no longer falls where a message starts, and the file is read from its
    // beginning.
    write(inbox, three + one);
    EXPECT_EQ(fetch(), (Texts{"three", "one"})) << "the offset is now inside a message";
    write(inbox, two);
    EXPECT_EQ(fetch(), Texts{"two"}) << "the offset is now beyond the end";
}

TEST_F(ThunderbirdTest, GoesOnAfterTheLastReadMailWhenTheFolderIsCompacted)
{
    // Of one length, so that the old offset falls on the start of a message of the compacted file.
    const auto deleted = entry("aaa");
    const auto kept = entry("bbb") + entry("ccc");
    write(inbox, deleted + kept);
    EXPECT_EQ(fetch(), (Texts{"aaa", "bbb", "ccc"}));

    // With L as the length of an entry, the old offset is 3L, where eee now starts. Going on from
    // there would lose ddd; the cursor's mark finds ccc, which now ends at 2L, and reading goes on
    // after it.
    write(inbox, kept + entry("ddd") + entry("eee"));
    EXPECT_EQ(fetch(), (Texts{"ddd", "eee"}));
    EXPECT_EQ(fetch(), Texts{});

    write(inbox, entry("fff") + entry("ggg"));
    EXPECT_EQ(fetch(), (Texts{"fff", "ggg"})) << "the last read mail is gone: all is read again";

    batch.cursor = fmt::format(R"({{"{}":{}}})", inbox, entry("fff").size());
    EXPECT_EQ(fetch(), Texts{"ggg"}) << "an offset without a mark is trusted as before";
}

TEST_F(ThunderbirdTest, DeliversEachMessageOnceAndWholeWhileTheFileIsBeingWritten)
{
    const auto content = entry("one") + entry("two");
    std::vector<MailMessage> delivered;
    const auto collect = [&] {
        fetch();
        delivered.insert(delivered.end(), batch.messages.begin(), batch.messages.end());
    };
    // Each size gives a file that broke off at that byte nine seconds ago. The first mail is
    // delivered once the start of the second shows that it is whole; the second, being last, is
    // held back even when complete, since more of it could follow.
    for (std::size_t size = 1; size <= content.size(); ++size) {
        write(inbox, content.substr(0, size), 9s);
        collect();
    }
    EXPECT_EQ(subjects_of(delivered), Texts{"one"});

    // At ten seconds without a change the last message counts as finished.
    clock.advance(1s);
    collect();
    ASSERT_EQ(subjects_of(delivered), (Texts{"one", "two"}));
    for (const auto& mail : delivered)
        EXPECT_EQ(mail.text, "Hello\n\n");
}

TEST_F(ThunderbirdTest, StartsOverOnASpoiledCursor)
{
    const auto content = entry("one");
    // The file's time lies an hour ahead of the clock, which must not hold back its last message.
    write(inbox, content, -1h);
    const auto read = fmt::format(R"("{}":{})", inbox, content.size());
    // One bad entry spoils the whole cursor, even where the inbox's own is sound: reading starts
    // over rather than going on with half of it.
    for (const auto& cursor : Texts{"{" + read + R"(,"x":-1})", "{" + read + R"(,"x":1.0})", "{" + read, "[]", ""}) {
        batch.cursor = cursor;
        EXPECT_EQ(fetch(), Texts{"one"}) << cursor;
    }
    // An entry for a file that isn't there does no harm: the inbox's offset still holds.
    batch.cursor = "{" + read + R"(,"gone":5})";
    EXPECT_EQ(fetch(), Texts{});
    EXPECT_EQ(inbox_offset(), content.size());
}

/// A mail whose top verdict names `server`.
std::string verdict_under(std::string_view server, std::string_view subject, UtcMoment sent,
                          std::string_view to = "ada@gmail.com")
{
    return mbox_entry(fmt::format("Received: from mail.shop.example (mail.shop.example [198.51.100.7]) by "
                                  "mailin036.protonmail.ch\nAuthentication-Results: {}; dkim=pass\nTo: {}\n{}",
                                  server, to, raw_mail(subject, sent)));
}

TEST_F(ThunderbirdTest, FindsEachAccountsServerInItsSettingsNeverInItsFoldersName)
{
    root.write("a.default/prefs.js", fmt::format(R"(// Mozilla User Preferences
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.identities", "id2");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.account.account4.identities", "id4");
user_pref("mail.account.account4.server", "server4");
user_pref("mail.identity.id1.fullName", "ada@shop.example");
user_pref("mail.identity.id1.useremail", "Ada@Gmail.com");
user_pref("mail.identity.id2.useremail", "ada.work@gmail.com");
user_pref("mail.identity.id4.useremail", "ada@proton.me");
user_pref("mail.server.server1.directory", "/Users/ada/Library/Thunderbird/Profiles/old/ImapMail/imap.gmail.com");
user_pref("mail.server.server1.directory-rel", "[ProfD]ImapMail/imap.gmail.com");
user_pref("mail.server.server1.hostname", "imap.gmail.com");
user_pref("mail.server.server2.directory-rel", "[ProfD]ImapMail/imap.gmail-1.com");
user_pref("mail.server.server2.hostname", "imap.gmail.com");
user_pref("mail.server.server3.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.server.server3.hostname", "Local Folders");
user_pref("mail.server.server3.type", "none");
user_pref("mail.server.server4.directory", "{}");
user_pref("mail.server.server4.hostname", "127.0.0.1");
user_pref("mail.server.server5.directory-rel", "[ProfD]ImapMail/imap.fastmail.com");
user_pref("mail.server.server5.hostname", "mail.home.example");
)",
                                                 (root / "a.default/ImapMail/127.0.0.1").native()));
    // This profile has one identity, so mail in its local folders is taken for that account's. In
    // a.default such mail may belong to Gmail or Proton, and no server is assumed.
    root.write("b.default/prefs.js", R"(user_pref("mail.identity.id1.useremail", "ada@gmail.com");)");
    const auto sent = clock.utc_now() - 1h;
    write("a.default/ImapMail/imap.gmail.com/INBOX", verdict_under("mx.google.com", "Gmail", sent));
    write("a.default/ImapMail/imap.gmail-1.com/INBOX", verdict_under("mx.google.com", "Gmail, the second", sent));
    write("a.default/ImapMail/127.0.0.1/INBOX", verdict_under("mail.protonmail.ch", "Proton's Bridge", sent));
    write("a.default/ImapMail/imap.fastmail.com/INBOX",
          verdict_under("mx1.messagingengine.com", "Named for another host", sent));
    // Mail of two providers' accounts may lie here.
    write("a.default/Mail/Local Folders/Inbox", verdict_under("mx.google.com", "Kept here", sent));
    write("b.default/Mail/Local Folders/Inbox", verdict_under("mx.google.com", "Kept here from Gmail", sent));
    write("c.default/ImapMail/imap.gmail.com/INBOX", verdict_under("mx.google.com", "Without settings", sent));

    fetch();
    std::map<std::string, bool> counted;
    for (const auto& mail : batch.messages)
        counted[mail.subject] = !mail.authentication.empty();
    EXPECT_EQ(counted, (std::map<std::string, bool>{{"Gmail", true},
                                                    {"Gmail, the second", true},
                                                    {"Proton's Bridge", true},
                                                    {"Named for another host", false},
                                                    {"Kept here", false},
                                                    {"Kept here from Gmail", true},
                                                    {"Without settings", false}}));
    // Without settings the owner's address is unknown, so the same To header no longer means the
    // owner.
    for (const auto& mail : batch.messages)
        EXPECT_EQ(mail.to_owner, !mail.subject.starts_with("Without")) << mail.subject;
}

TEST_F(ThunderbirdTest, LearnsTheServerOfAnAccountOnAHostThatNoTableKnows)
{
    root.write("a.default/prefs.js", R"(user_pref("mail.identity.id1.useremail", "ada@home.example");
user_pref("mail.server.server1.directory-rel", "[ProfD]ImapMail/mail.home.example");
user_pref("mail.server.server1.hostname", "mail.home.example");
)");
    // Sender numbers go round twelve shops: 40 mails from sender 0 come from shop0 to shop11 and
    // start again, while 5 come from shop0 to shop4.
    const auto from = [&](std::string_view id, int sender, int count, Duration age) {
        std::string mails;
        for (int n = 0; n < count; ++n)
            mails += mbox_entry(fmt::format("Authentication-Results: {}; dkim=pass header.d=shop{}.example\n"
                                            "From: news@shop{}.example\nTo: ada@home.example\nSubject: {} {}\n"
                                            "Date: {}\n\nHello\n",
                                            id, (sender + n) % 12, (sender + n) % 12, id, n,
                                            date_header(clock.utc_now() - age)));
        return mails;
    };
    const auto inbox_file = "a.default/ImapMail/mail.home.example/INBOX";
    // A stranger's few mails, with verdicts of their own on top, come first.
    write(inbox_file, from("relay.evil.example", 0, 5, 2h) + from("mail.home.example", 0, 20, 2h));
    fetch();
    EXPECT_TRUE(std::ranges::all_of(batch.messages, [](const auto& mail) { return mail.authentication.empty(); }))
        << "too little mail to tell";

    // With 25 mails no id was accepted. With 45, of which 40 name mail.home.example, that one is,
    // and the five under the other id stay without a verdict although they come first.
    write(inbox_file, from("relay.evil.example", 0, 5, 2h) + from("mail.home.example", 0, 40, 2h));
    batch = {};
    ASSERT_EQ(fetch().size(), 45U);
    for (const auto& mail : batch.messages)
        EXPECT_EQ(!mail.authentication.empty(), mail.subject.starts_with("mail.home.example")) << mail.subject;
}

TEST_F(ThunderbirdTest, PagesAcrossFilesAndPastHugeMessages)
{
    // This file holds 450 messages and the next one more. The first page takes huge and 1 to 399;
    // the second takes 400 to 449 and then last, 50 + 1 = 51.
    auto content = entry("huge", 3h, std::string(5'000'000, 'x') + "\n");
    for (int i = 1; i < 450; ++i)
        content += entry(std::to_string(i), 2h, std::string(999, 'x') + "\n");
    write(inbox, content);
    write(inbox + "2", entry("last"));

    auto subjects = fetch();
    ASSERT_EQ(subjects.size(), 400U);
    EXPECT_EQ(subjects.front(), "huge");
    EXPECT_TRUE(batch.more);

    subjects = fetch();
    ASSERT_EQ(subjects.size(), 51U);
    EXPECT_EQ(subjects.front(), "400");
    EXPECT_EQ(subjects.back(), "last");
    EXPECT_FALSE(batch.more);
    EXPECT_EQ(files::read(root / inbox), content);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(source.fetch({}, Reach::trials, stop.get_token()).error(), connectors::stopped_error());
}

/// A profile laid out as Thunderbird lays out one whose accounts keep each message in a file of its own.
class ThunderbirdMaildirTest : public ThunderbirdTest {
protected:
    const std::string profile = "Profiles/k3x9q2.default-release";
    const std::string local = profile + "/Mail/Local Folders/";
    const std::string remote = profile + "/ImapMail/imap.example.com/";
    int delivered = 0;

    ThunderbirdMaildirTest()
    {
        root.write("profiles.ini", "[Profile0]\nName=default-release\nIsRelative=1\nPath=" + profile + "\n");
        root.write(profile + "/prefs.js", preferences("@mozilla.org/msgstore/maildirstore;1"));
        // The empty summaries are needed here as they are for folder files. Finished messages lie
        // in cur/, unfinished ones in tmp/.
        for (const auto& folder : {local + "Inbox", local + "Inbox.sbd/Receipts", local + "Trash", remote + "INBOX"}) {
            root.write(folder + ".msf", "");
            fs::create_directories(root / folder / "cur");
            fs::create_directories(root / folder / "tmp");
        }
    }

    static std::string preferences(std::string_view store)
    {
        // The store's id says how messages are kept, so a test can name one that can't be read.
        return fmt::format(R"(user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.identity.id1.useremail", "ada@example.com");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.server.server1.storeContractID", "{0}");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server2.directory-rel", "[ProfD]ImapMail/imap.example.com");
user_pref("mail.server.server2.storeContractID", "{0}");
user_pref("mail.server.server2.type", "imap");
)",
                           store);
    }

    /// As Thunderbird does: written in tmp/, then moved to cur/. Gives the file's name.
    std::string deliver(const std::string& folder, std::string_view subject, Duration age = 1h,
                        std::string_view status = "0001")
    {
        const auto name = std::to_string(1'767'052'800'000'000 + ++delivered);
        const auto draft = root / folder / "tmp" / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is moved.
        std::ofstream{draft} << "X-Mozilla-Status: " << status << "\n" << raw_mail(subject, clock.utc_now() - age);
        fs::rename(draft, root / folder / "cur" / name);
        return name;
    }
};

TEST_F(ThunderbirdMaildirTest, ReadsEachMessageOnceWhereverItsFileGoes)
{
    Texts sent;
    std::vector<std::string> names;
    for (int number = 0; number < 20; ++number) {
        const std::string folders[] = {local + "Inbox", local + "Inbox.sbd/Receipts", remote + "INBOX"};
        sent.push_back(fmt::format("Mail {:02}", number));
        // Ages fall from 60 to 41 minutes, so the order by date runs across the three folders. The
        // inbox gets numbers 0, 3, 6, 9 and so on, which the steps below rely on.
        names.push_back(deliver(folders[number % 3], sent.back(), std::chrono::minutes(60 - number)));
    }
    deliver(local + "Trash", "Thrown away");
    deliver(local + "Inbox", "Deleted", 1h, "0009");

    ASSERT_EQ(fetch(), sent);
    EXPECT_EQ(batch.messages[0].id, fmt::format("thunderbird:{}Inbox:{}", local, names[0]));
    EXPECT_EQ(fetch(), Texts{});

    const auto draft = root.write(local + "Inbox/tmp/1767139200000000", raw_mail("Late", clock.utc_now()));
    EXPECT_EQ(fetch(), Texts{}) << "a file in tmp/ is still being written";
    fs::rename(draft, root / local / "Inbox/cur/1767139200000000");
    EXPECT_EQ(fetch(), Texts{"Late"});

    const auto inbox_cur = root / local / "Inbox/cur";
    // In a maildir name, flags follow ":2,", such as S for seen. The part before it still
    // identifies the message.
    fs::rename(inbox_cur / names[0], inbox_cur / (names[0] + ":2,S"));
    fs::rename(inbox_cur / "1767139200000000", inbox_cur / "1767139200000000:2,FS");
    // The new contents carry another status and date, but the name is known, so the mail isn't
    // delivered again.
    root.write(local + "Inbox/cur/" + names[3], "X-Mozilla-Status: 0005\n" + raw_mail("Mail 03", clock.utc_now()));
    EXPECT_EQ(fetch(), Texts{}) << "flags in the name or the headers make no new message";

    fs::remove(inbox_cur / names[6]);
    EXPECT_EQ(fetch(), Texts{});
    // Names of files that are gone leave the cursor, which would otherwise keep growing; name 9 is
    // still in the inbox and stays.
    EXPECT_FALSE(text::contains(batch.cursor.value_or(""), names[6])) << "the cursor keeps the files that are there";
    EXPECT_TRUE(text::contains(batch.cursor.value_or(""), names[9]));
}

TEST_F(ThunderbirdMaildirTest, SaysWhatTheUserHasToSetUp)
{
    EXPECT_TRUE(
        error_of(source.fetch({}, Reach::trials)).starts_with("Thunderbird isn't keeping mail on this computer."));

    // First the folders go, then the settings name another store: with no folder to read and a
    // store of another kind, the second message is due.
    for (const auto& folder : {local + "Inbox", local + "Inbox.sbd/Receipts", local + "Trash", remote + "INBOX"})
        fs::remove_all(root / folder);
    root.write(profile + "/prefs.js", preferences("@mozilla.org/msgstore/sqlitestore;1"));
    EXPECT_TRUE(error_of(source.fetch({}, Reach::trials))
                    .starts_with("Thunderbird keeps its mail in a form that Keldora can't read."));
}

TEST_F(ThunderbirdMaildirTest, PagesThroughALargeFolder)
{
    for (int number = 0; number < 401; ++number)
        deliver(local + "Inbox", std::to_string(number));
    std::set<std::string> read;
    for (const std::size_t expected : {400, 1, 0}) {
        // The full page announces more; the page of one mail and the empty one don't. As 401 mails
        // arrive and 401 subjects differ, none was lost or came twice.
        const auto subjects = fetch();
        EXPECT_EQ(subjects.size(), expected);
        EXPECT_EQ(batch.more, expected == 400);
        read.insert(subjects.begin(), subjects.end());
    }
    EXPECT_EQ(read.size(), 401U);
}

} // namespace
} // namespace keldora::test
