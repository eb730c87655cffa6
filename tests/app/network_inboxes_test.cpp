/*
 * Takes the application through the life of three network inboxes, with servers running on this
 * machine and a real keyring. The servers offer mails about a trial, so the trials found show
 * which inboxes were read. A single long test connects, scans, restarts, loses access, locks the
 * keyring and removes. Its steps build on each other: the inboxes are addressed by position, in
 * the order they were connected, which is IMAP, Gmail, Outlook.
 */
#include "app/app_fixture.hpp"
#include "base/base64url.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "core/source.hpp"
#include "store/trials.hpp"
#include "support/dovecot.hpp"
#include "support/keyring.hpp"
#include "support/oauth_service.hpp"

namespace keldora::test {
namespace {

using testing::Each;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testing::UnorderedElementsAre;

constexpr auto subject = "Your free trial has started";
// Outlook's answer puts this text into a JSON string as it stands, so it must not contain a double
// quote or a backslash.
constexpr auto body = "Your trial ends on January 2, 2027. After that you will be charged $15.00 per month.";

// Answers from a fixed table, where the mail's body is base64url text. A path that isn't listed
// throws, so an unexpected request doesn't pass for an empty answer.
HttpReply gmail_with_a_trial(const HttpRequest& request)
{
    const std::map<std::string, std::string> documents = {
        {"/api/profile", R"({"emailAddress":"ada@gmail.com","historyId":"1"})"},
        {"/api/history", "{}"},
        {"/api/messages", R"({"messages":[{"id":"1"}]})"},
        {"/api/messages/1", fmt::format(R"({{"id":"1","payload":{{"mimeType":"text/plain","body":{{"data":"{}"}},
            "headers":[{{"name":"From","value":"Figma <hi@figma.com>"}},{{"name":"Subject","value":"{}"}}]}}}})",
                                        base64url::encode(body), subject)},
    };
    return {.body = documents.at(request.path)};
}

HttpReply outlook_with_a_trial(const HttpRequest& request)
{
    // The link has to name the host the request came to, because the client follows it for the
    // next reading.
    if (request.path.ends_with("/delta"))
        return {.body = fmt::format(R"({{"@odata.deltaLink":"https://{}/api/delta"}})", request.headers.at("host"))};
    // The context carries the account's address, which later appears as the inbox's shown name.
    // The raw string needs its own delimiter, since the text contains a bracket followed by a
    // quote.
    return {.body = fmt::format(R"json({{"@odata.context":"users('ada%40live.com')","value":[{{"id":"1","subject":"{}",
        "from":{{"emailAddress":{{"name":"Canva","address":"hi@canva.com"}}}},
        "body":{{"contentType":"text","content":"{}"}}}}]}})json",
                                subject, body)};
}

std::string mail_with_a_trial(std::string_view service)
{
    return fmt::format("From: {0} <hi@{0}.com>\nDate: 19 Dec 2026 09:00 +0000\nSubject: {1}\n\n{2}\n", service, subject,
                       body);
}

/// The application with a real keyring, and a server for each kind of inbox on the network.
class NetworkInboxes : public AppTest {
protected:
    NetworkInboxes()
    {
        keyring.start();
        restart();
    }

    // The application is a member of the base class and would be destroyed after the servers and
    // the keyring declared here, which it still uses. Ending it in this body puts that right.
    ~NetworkInboxes() override { application.reset(); }

    void restart()
    {
        // Both services get a redirect host of their own, and the test authority's file makes
        // their certificates acceptable.
        launch_with_real_mail(keyring_secrets,
                              {[&] { return google.serving({.name = "Gmail", .redirect_host = "127.0.0.1"}); },
                               [&] { return microsoft.serving({.name = "Outlook", .redirect_host = "localhost"}); },
                               connectors::Trust{authority.file()}});
    }

    std::string sign_in(const char* kind, OAuthService& service)
    {
        // Adding the inbox doesn't return until the user has consented, so it runs on a second
        // thread while this one plays the user: wait for the page to open, consent, then collect
        // the outcome. On one thread it would wait for itself.
        auto outcome = std::async(std::launch::async, [&] { return error_of(call("add_source", {{"kind", kind}})); });
        EXPECT_TRUE(eventually([&] { return opener.opened.size() == 1; }));
        service.consent(opener.opened.take().at(0)).wait();
        return outcome.get();
    }

    std::string log_in(std::string_view password)
    {
        // The spaces and capitals are deliberate: the saved login must read "localhost" and "ada".
        const Json login = {
            {"host", " LocalHost "}, {"port", dovecot.port()}, {"user", " ada "}, {"password", password}};
        return error_of(call("add_source", {{"kind", "imap"}, {"imap", login}}));
    }

    std::vector<Source> sources() { return must(app().engine.sources()); }

    void await_scans()
    {
        // A scan counts as finished once it has failed or carries the present time of the test's
        // clock. A time from before the clock was moved isn't enough.
        const auto is_done = [&](const Source& source) {
            return source.state != SourceState::reading &&
                   (source.last_error || source.last_scan_at == clock.utc_now());
        };
        ASSERT_TRUE(eventually([&] { return std::ranges::all_of(sources(), is_done); }));
    }

    /// An hour later, when every access token has expired.
    void restart_and_scan()
    {
        // The old application ends before the clock moves, so it never sees the jump. The scans
        // are then run from here, and callers look at the results without await_scans().
        application.reset();
        clock.advance(std::chrono::hours{1});
        restart();
        for (const Source& source : sources())
            app().scanner.scan_task(source.id, {});
    }

    std::vector<std::string> findings()
    {
        auto database = must(store::open(data_folder / "keldora.db"));
        std::vector<std::string> found;
        for (const Trial& trial : must(store::list_trials(database)))
            found.push_back(trial.service + " in " + trial.source);
        return found;
    }

    // The order of these members matters: the authority issues the certificate, and the servers
    // are built with it.
    TestAuthority authority;
    Certificate certificate = authority.issue();
    OAuthService google{gmail_with_a_trial, certificate};
    OAuthService microsoft{outlook_with_a_trial, certificate};
    Dovecot dovecot{certificate};
    Keyring keyring;
    connectors::KeyringSecrets keyring_secrets;
};

TEST_F(NetworkInboxes, AreConnectedReadResumedAndRemovedWithTheirSecretsInTheKeyringAlone)
{
    // Everything written to stderr from here on is kept, to be searched for secrets near the end.
    testing::internal::CaptureStderr();
    dovecot.deliver(mail_with_a_trial("Notion"), clock.utc_now());
    EXPECT_THAT(log_in("s3cret but wrong"), StartsWith("localhost didn't accept the password."));
    EXPECT_THAT(sources(), IsEmpty());

    EXPECT_EQ(log_in(Dovecot::password), "no error");
    const auto connected = sources();
    // Logging in to the same account again keeps the one inbox and its id.
    EXPECT_EQ(log_in(Dovecot::password), "no error");
    EXPECT_EQ(sources().size(), 1);
    EXPECT_EQ(sources().at(0).id, connected.at(0).id);
    // The whole saved configuration is compared, which shows that the password isn't in it.
    EXPECT_EQ(sources().at(0).config, (Json{{"host", "localhost"}, {"port", dovecot.port()}, {"user", "ada"}}));
    EXPECT_EQ(sign_in("gmail", google), "no error");
    EXPECT_EQ(sign_in("outlook", microsoft), "no error");
    await_scans();
    EXPECT_THAT(findings(), UnorderedElementsAre("Notion in localhost", "Figma in Gmail", "Canva in Outlook"));
    EXPECT_EQ(sources().at(2).config["shown"], "ada@live.com");

    dovecot.deliver(mail_with_a_trial("Spotify"), clock.utc_now());
    restart_and_scan();
    EXPECT_THAT(sources(), Each(Field(&Source::last_error, std::nullopt)));
    // Three trials and the new one make four, so reading again hasn't doubled the earlier finds.
    EXPECT_EQ(findings().size(), 4);

    google.revoke();
    restart_and_scan();
    EXPECT_EQ(sources().at(1).state, SourceState::needs_access);
    EXPECT_EQ(sources().at(1).last_error, "Sign in to Gmail again.");

    keyring.lock();
    restart_and_scan();
    // While the keyring is locked an inbox can't be read, and its removal is refused because its
    // secret couldn't be removed with it.
    for (const Source& source : sources()) {
        EXPECT_EQ(source.last_error, "The keyring couldn't be read: it is locked");
        EXPECT_EQ(error_of(call("remove_source", {{"id", source.id}})),
                  "The keyring item couldn't be removed: it is locked");
    }
    EXPECT_EQ(sign_in("outlook", microsoft),
              "Couldn't keep the sign-in: The keyring couldn't be written: it is locked");

    // Gathers what the application has put outside the keyring: its stderr, the states it sent and
    // the files in its data folder. Entries that can't be read as a file, such as folders, count
    // as empty.
    auto written = testing::internal::GetCapturedStderr() + json::write(states.take());
    for (const auto& file : std::filesystem::recursive_directory_iterator{data_folder})
        written += files::read(file).value_or("");
    // Finding the account first proves that the gathered text isn't empty, without which the next
    // check would mean nothing.
    EXPECT_TRUE(text::contains(written, "ada@localhost"));
    EXPECT_FALSE(text::contains(written, "s3cret"));

    keyring.stop();
    keyring.start();
    // The keys follow the order of the inboxes. Removing the first moves the next one to the
    // front, so position 0 fits each key in turn.
    for (const auto* const key : {"imap:ada@localhost", "gmail:ada@gmail.com", "outlook:ada@live.com"}) {
        EXPECT_THAT(must(keyring_secrets.get(key, {})).value_or(""), HasSubstr("s3cret")) << key;
        must(call("remove_source", {{"id", sources().at(0).id}}));
        EXPECT_EQ(must(keyring_secrets.get(key, {})), std::nullopt) << key;
    }
    // Removing the inboxes leaves the trials found in them.
    EXPECT_EQ(findings().size(), 4);
}

} // namespace
} // namespace keldora::test
