/*
 * Calls the application's inbox commands by name and checks their answers, their error texts, what
 * they open and which inboxes get read. Mail programs are faked inside the test's home: a folder
 * tree for Thunderbird, a script named by KELDORA_SPARK for Spark, and desktop entries for
 * starting it. The fixture clears the variables that could point to real programs, so a test finds
 * what it has installed itself. The last test needs no application and checks how an IMAP login is
 * named.
 */
#include "app/app_fixture.hpp"
#include "base/files.hpp"
#include "connectors/imap/login.hpp"
#include "core/source.hpp"
#include "core/source_label.hpp"
#include "store/trials.hpp"

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class InboxCommands : public AppTest {
protected:
    // Gives the error's words, or "no error" when the inbox was connected.
    std::string connect(std::string_view kind) { return error_of(call("add_source", {{"kind", kind}})); }
    std::string answer(std::string_view command) { return json::write(must(call(command))); }

    void install_thunderbird()
    {
        // The mailbox and its `.msf` index are both written, because a bare `.thunderbird` folder
        // isn't offered as a mail program.
        home.write(".thunderbird/me.default/Mail/Local Folders/Inbox", "From - \n");
        home.write(".thunderbird/me.default/Mail/Local Folders/Inbox.msf", "");
    }

    /// A tool that gives this answer to every question.
    [[nodiscard]] ScopedVariable install_spark(std::string_view reply)
    {
        // The tool counts only while the returned variable lives, so a test has to keep it under a
        // name. The reply stands between single quotes in the script and must not contain one.
        return {"KELDORA_SPARK", home.write("spark", fmt::format("#!/bin/sh\necho '{}'\n", reply), 0700)};
    }

    // Puts a trial straight into the database file, asks for its mail and deletes the trial again.
    // The answer is held unopened until then, so a refused question leaves no trial behind either.
    // The subject "Welcome" is what the advice to search quotes.
    Result<Json> read_email(std::string source, std::optional<std::string> message_id)
    {
        auto found = trial("Figma", "2027-01-01");
        found.source = std::move(source);
        found.source_message_id = std::move(message_id);
        found.subject = "Welcome";
        auto database = must(store::open(data_folder / "keldora.db"));
        const auto id = must(store::save_trial(database, found));
        auto shown = call("read_email", {{"id", id}});
        must(store::delete_trial(database, id));
        return shown;
    }

    ScopedVariable no_spark{"KELDORA_SPARK", std::nullopt};
    ScopedVariable no_thunderbird{"KELDORA_THUNDERBIRD_ROOT", std::nullopt};
};

TEST_F(InboxCommands, ConnectNothingThatCannotBeRead)
{
    const ScopedVariable no_client_id{"KELDORA_GOOGLE_CLIENT_ID", std::nullopt};
    // Kinds are matched by exact case: "IMAP" is unknown, while "imap" gets as far as asking for
    // the login. The others are known kinds with something missing, and each has its own words for
    // it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"IMAP", "Keldora can't read that kind of inbox."},
        {"apple_mail", "Keldora isn't allowed to read Apple Mail's folder."},
        {"thunderbird", "Thunderbird hasn't been set up on this computer."},
        {"spark", "Spark Desktop isn't on this computer."},
        {"imap", "Fill in the server, address and password."},
        {"gmail", "Gmail isn't set up in this build yet. It needs KELDORA_GOOGLE_CLIENT_ID."},
    };
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(connect(kind), expected);

    // This tool is present but refuses, so it counts as sharing nothing, and connecting gives
    // other advice than when Spark is absent.
    const auto spark = install_spark(R"({"error":{"message":"Access is disabled"}})");
    EXPECT_EQ(answer("spark_shared"), "0");
    EXPECT_THAT(connect("spark"), testing::StartsWith("Spark isn't letting Keldora read yet."));
    // None of the refusals above has left an inbox behind.
    EXPECT_THAT(must(app().engine.sources()), IsEmpty());

    // The demo is checked before the kind: "IMAP" now gets the demo's answer instead of the one
    // for an unknown kind.
    launch({.demo = true});
    EXPECT_EQ(connect("IMAP"), "This is the demo, so no inbox can be connected.");
    EXPECT_EQ(error_of(call("scan_now")), "This is the demo, so there’s nothing to scan.");
}

TEST_F(InboxCommands, ScanOnlyTheInboxThatWasConnectedAndNeedNoKeyringForIt)
{
    // Thunderbird gets the next id, so a read of `other + 1` alone shows that connecting left the
    // older inbox unread.
    const auto other = add_source("spark");
    install_thunderbird();
    EXPECT_EQ(connect("thunderbird"), "no error");
    ASSERT_TRUE(eventually([&] { return must(app().engine.sources()).back().last_scan_at.has_value(); }));
    EXPECT_THAT(reads.take(), ElementsAre(other + 1));

    must(call("scan_now"));
    // Scanning on request does reach the older inbox.
    EXPECT_TRUE(eventually([&] { return std::ranges::count(reads.take(), other) == 1; }));

    // No session bus can be reached here, so any use of the keyring would fail. Connecting and
    // removing these inboxes must work all the same.
    const ScopedVariable no_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"};
    connectors::KeyringSecrets absent;
    launch_with_real_mail(absent, {});
    EXPECT_EQ(connect("thunderbird"), "no error");
    // Removing an id that was never given out, 99, succeeds too.
    for (const SourceId id : {other, other + 1, SourceId{99}})
        must(call("remove_source", {{"id", id}}));
    EXPECT_THAT(must(app().engine.sources()), IsEmpty());
    // `absent` is a local of this test, while the application belongs to the fixture and would
    // outlive it. It has to end first.
    application.reset();
}

TEST_F(InboxCommands, OfferTheMailProgramsThatAreHere)
{
    std::filesystem::create_directory(home / ".thunderbird");
    EXPECT_EQ(answer("mail_apps"), "[]");
    EXPECT_EQ(answer("has_mail_access"), "false");

    std::filesystem::create_directory(home / "Mail");
    install_thunderbird();
    const auto spark = install_spark("{}");
    // The order is fixed and not that of installing: the `Mail` folder came first and is listed
    // last.
    EXPECT_EQ(answer("mail_apps"), R"(["spark","thunderbird","apple_mail"])");
    EXPECT_EQ(answer("has_mail_access"), "true");
    must(call("open_mail_access"));
    EXPECT_THAT(opener.opened.take(), ElementsAre(home / "Mail"));
}

TEST_F(InboxCommands, StartSparkByItsDesktopEntry)
{
    // Both search paths lead into the test's home, so desktop entries of the machine itself can't
    // be found.
    const ScopedVariable data_home{"XDG_DATA_HOME", home / "share"};
    const ScopedVariable data_dirs{"XDG_DATA_DIRS", home / "system"};
    const ScopedVariable no_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"};
    const auto install = [&](const char* file, std::string_view name) {
        home.write(file, fmt::format("[Desktop Entry]\nType=Application\nName={}\nExec=touch {}\n", name,
                                     (home / "started").string()));
    };

    // The entry's Name decides, not its file name: `spark.desktop` is passed over for "Spark
    // Plugs", and `mail.desktop` is started for "Spark Desktop".
    install("share/applications/spark.desktop", "Spark Plugs");
    EXPECT_EQ(error_of(call("open_spark")), "Spark Desktop isn't on this computer.");
    install("system/applications/mail.desktop", "Spark Desktop");
    must(call("open_spark"));
    // The entry's command runs in a process of its own, so its file may appear a little after the
    // call returns.
    EXPECT_TRUE(eventually([&] { return files::is_file(home / "started"); }));
}

TEST_F(InboxCommands, ShowAMailInItsProgramOrSayWhatToSearchFor)
{
    const auto* const search = "Keldora can't open this one. Search your mail for “Welcome”.";
    // A record names its inbox by the kind's label, as the inbox's row does; only the kind decides the program.
    const std::pair<SourceKind, std::optional<std::string>> kinds[] = {
        {SourceKind::apple_mail, "message://%3Ca%20b%2B%2F*%40x.com%3E"},
        {SourceKind::thunderbird, "mid:a%20b%2B%2F*%40x.com"},
        {SourceKind::gmail, "https://mail.google.com/mail/#search/rfc822msgid%3Aa%20b%2B%2F*%40x.com"},
        {SourceKind::outlook, std::nullopt},
        {SourceKind::spark, std::nullopt},
    };
    for (const auto& [kind, link] : kinds) {
        const auto shown = read_email(std::string{core::label(kind)}, "a b+/*@x.com");
        if (link) {
            EXPECT_TRUE(must(shown).is_null()) << name_of(kind);
            EXPECT_THAT(opener.opened.take(), ElementsAre(*link));
        } else {
            EXPECT_EQ(error_of(shown), search) << name_of(kind);
        }
    }

    // An id of the form `gmail:18c` gives no link, and neither does a source that is a server's
    // name or empty. A trial without any message id gets a different answer, as there is no mail
    // to search for.
    const auto gmail = std::string{core::label(SourceKind::gmail)};
    EXPECT_EQ(error_of(read_email(gmail, "gmail:18c")), search);
    EXPECT_EQ(error_of(read_email("imap.gmail.com", "a@x.com")), search);
    EXPECT_EQ(error_of(read_email("", "a@x.com")), search);
    EXPECT_EQ(error_of(read_email(gmail, std::nullopt)), "This one wasn't found in an email.");
    EXPECT_THAT(opener.opened.take(), IsEmpty());
    // A link that can't be opened falls back to the same advice as having no link.
    opener.works = false;
    EXPECT_EQ(error_of(read_email(std::string{core::label(SourceKind::thunderbird)}, "a@x.com")), search);
}

TEST_F(InboxCommands, ReadAMailFromSparkAgain)
{
    // The `spark:` prefix of the message id sends the question to Spark, even though the source
    // says Gmail.
    EXPECT_EQ(error_of(read_email("Gmail", "spark:7")), "Spark isn't on this computer any more.");
    {
        const auto spark = install_spark(R"({"messages":[]})");
        EXPECT_EQ(error_of(read_email("Spark", "spark:7")), "Spark doesn't have this email any more.");
    }
    // The answer passes the mail on without its id, and with the other fields in the same order.
    const auto spark = install_spark(
        R"({"messages":[{"id":7,"from":"Figma <hi@figma.com>","date":"2026-12-18T08:00:00Z","subject":"Hi","body":"Text"}]})");
    EXPECT_EQ(json::write(must(read_email("Spark", "spark:7"))),
              R"({"from":"Figma <hi@figma.com>","date":"2026-12-18T08:00:00Z","subject":"Hi","body":"Text"})");
}

TEST(ImapInbox, IsNamedForItsProviderOnAnyPortAndKnownByItsAddress)
{
    // The host has to match exactly to get a provider's name: a final dot or a further subdomain
    // leaves the host as the name, but port 143 changes nothing. The account is the user where
    // that has an at sign, and otherwise user@host.
    const std::tuple<imap::Login, const char*, const char*> cases[] = {
        {{"imap.mail.me.com", 143, "ada"}, "iCloud", "ada@imap.mail.me.com"},
        {{"imap.mail.yahoo.com", 993, "ada@yahoo.com"}, "Yahoo", "ada@yahoo.com"},
        {{"imap.fastmail.com", 993, "ada@fastmail.com"}, "Fastmail", "ada@fastmail.com"},
        {{"imap.gmx.net", 993, "ada@gmx.net"}, "GMX", "ada@gmx.net"},
        {{"imap.gmx.net.", 993, "ada"}, "imap.gmx.net.", "ada@imap.gmx.net."},
        {{"eu.imap.fastmail.com", 993, "ada@x.org"}, "eu.imap.fastmail.com", "ada@x.org"},
    };
    for (const auto& [login, name, account] : cases) {
        EXPECT_EQ(login.display_name(), name) << login.host;
        EXPECT_EQ(login.account(), account) << login.host;
    }
}

} // namespace
} // namespace keldora::test
