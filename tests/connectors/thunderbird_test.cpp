#include "connectors/thunderbird/thunderbird.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "support/builders.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

class ThunderbirdTest : public testing::Test {
protected:
    const std::string inbox = "a.default/Mail/Local Folders/Inbox";
    ScratchFolder root;
    ManualClock clock{utc("2026-12-19 10:00")};
    Thunderbird source{{root.path()}, 1, clock};
    Batch batch;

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

    Texts fetch(bool deep = false)
    {
        batch = must(source.fetch(batch.cursor, deep));
        return subjects_of(batch.messages);
    }

    /// How far the cursor says the inbox has been read.
    [[nodiscard]] std::uint64_t inbox_offset() const
    {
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
    const Texts read{"Profiles/b/ImapMail/host/Archives.sbd/2026", "Profiles/b/ImapMail/host/Binance",
                     "a/Mail/1/2/3/4/5/6/7/8/Deep", "a/Mail/Local Folders/Inbox"};
    for (const auto& name : read)
        write(name, "");
    for (const auto* const name :
         {"Trash", "Sent.sbd/2025", "Templates", "Unsent Messages", "Junk.sbd.sbd/Old", "1/2/3/4/5/6/7/8/9/Deeper"})
        write(std::string{"a/Mail/"} + name, "");
    root.write("a/Mail/Without summary", "");
    root.write("a/Mail/Link.msf", "");
    fs::create_symlink(root.write("elsewhere", ""), root / "a/Mail/Link");

    EXPECT_EQ(keys({root.path()}), read);
    EXPECT_EQ(keys({root / ""}), read);
}

TEST_F(ThunderbirdTest, ReadsEveryRootButNoFileTwice)
{
    write("disk/profile/Mail/Inbox", "");
    write("snap/profile/Mail/Inbox", "");
    fs::create_directory(root / "home");
    fs::create_symlink(root / "disk/profile", root / "home/profile");
    fs::create_symlink(root / "home", root / "config");

    EXPECT_EQ(keys({root / "home", root / "config", root / "missing", root / "snap"}),
              (Texts{"profile/Mail/Inbox", root / "snap/profile/Mail/Inbox"}));
}

TEST_F(ThunderbirdTest, SaysWhatTheUserHasToSetUp)
{
    EXPECT_EQ(source.fetch({}, false).error(),
              SourceError::needs_access("Thunderbird hasn't been set up on this computer."));
    write(inbox, "");
    EXPECT_TRUE(error_of(source.fetch({}, false)).starts_with("Thunderbird isn't keeping mail on this computer."));
}

TEST_F(ThunderbirdTest, SplitsMessagesAndLeavesOutOldDeletedAndUndatedOnes)
{
    const std::string body = "Hi\n\nFrom now on\nyou pay: 9 EUR\nFrom here\nNote: no blank line before\n";
    const auto flagged = [&](const std::string& status) {
        return mbox_entry("X-Mozilla-Status: " + status + "\n" + raw_mail(status, clock.utc_now() - 2h));
    };
    const auto first = "stray bytes\n\n" + entry("prose", 1h, body);
    const auto content = first + flagged("0009") + flagged("0001") + mbox_entry("From: a@shop.example\n\nUndated\n") +
                         text::replace_all(entry("crlf", 2h), "\n", "\r\n") + entry("old", Days{91}) +
                         entry("ancient", Days{401});
    write(inbox, content);

    ASSERT_EQ(fetch(), (Texts{"0001", "crlf", "prose"}));
    EXPECT_EQ(batch.messages.back().text, body + "\n");
    EXPECT_EQ(batch.messages.back().id, fmt::format("thunderbird:{}:{}", inbox, first.size()));
    EXPECT_EQ(inbox_offset(), content.size());

    batch = {};
    EXPECT_EQ(fetch(true), (Texts{"old", "0001", "crlf", "prose"}));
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
    for (std::size_t size = 1; size <= content.size(); ++size) {
        write(inbox, content.substr(0, size), 9s);
        collect();
    }
    EXPECT_EQ(subjects_of(delivered), Texts{"one"});

    clock.advance(1s);
    collect();
    ASSERT_EQ(subjects_of(delivered), (Texts{"one", "two"}));
    for (const auto& mail : delivered)
        EXPECT_EQ(mail.text, "Hello\n\n");
}

TEST_F(ThunderbirdTest, StartsOverOnASpoiledCursor)
{
    const auto content = entry("one");
    write(inbox, content, -1h);
    const auto read = fmt::format(R"("{}":{})", inbox, content.size());
    for (const auto& cursor : Texts{"{" + read + R"(,"x":-1})", "{" + read + R"(,"x":1.0})", "{" + read, "[]", ""}) {
        batch.cursor = cursor;
        EXPECT_EQ(fetch(), Texts{"one"}) << cursor;
    }
    batch.cursor = "{" + read + R"(,"gone":5})";
    EXPECT_EQ(fetch(), Texts{});
    EXPECT_EQ(inbox_offset(), content.size());
}

TEST_F(ThunderbirdTest, ReadsMailForTheProfilesIdentitiesWithTheVerdictsOfItsServers)
{
    root.write("a.default/prefs.js", R"(// Mozilla User Preferences
user_pref("mail.identity.id1.fullName", "ada@shop.example");
user_pref("mail.identity.id1.useremail", "Ada@Home.example");
  user_pref("mail.identity.id2.useremail", "ada@gmail.com");
)");
    const auto mail = [&](std::string_view subject, std::string_view to) {
        return mbox_entry(fmt::format("Received: from mail.shop.example (mail.shop.example. [198.51.100.7]) by "
                                      "mx.google.com\nAuthentication-Results: mx.google.com; dkim=pass\nTo: {}\n{}",
                                      to, raw_mail(subject, clock.utc_now() - 1h)));
    };
    write("a.default/ImapMail/imap.gmail.com/INBOX", mail("At Gmail", "a.da@gmail.com"));
    write("a.default/Mail/Local Folders/Inbox",
          mail("At home", "ada@home.example") + mail("Bob's", "bob@home.example"));
    write("b.default/Mail/Local Folders/Inbox", mail("Without identities", "ada@home.example"));

    ASSERT_EQ(fetch(), (Texts{"At Gmail", "At home", "Bob's", "Without identities"}));
    const auto& messages = batch.messages;
    EXPECT_EQ(messages[0].authentication, Texts{"mx.google.com; dkim=pass"});
    EXPECT_TRUE(messages[1].authentication.empty()) << "a server that we don't know is known by its place alone";
    std::vector<bool> to_owner;
    std::ranges::transform(messages, std::back_inserter(to_owner), &MailMessage::to_owner);
    EXPECT_EQ(to_owner, (std::vector<bool>{true, true, false, false}));
}

TEST_F(ThunderbirdTest, PagesAcrossFilesAndPastHugeMessages)
{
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
    EXPECT_EQ(source.fetch({}, false, stop.get_token()).error(), connectors::stopped_error());
}

} // namespace
} // namespace keldora::test
