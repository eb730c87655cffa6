/*
 * Plays the browser and the provider for a sign-in, then checks how the tokens are kept and
 * renewed. The sign-in runs on a thread of its own and hands over the page it wants shown; the
 * test reads the redirect address and state from that page and visits them. The outcome is fetched
 * after that, since it blocks until the sign-in ends. Time moves when a test advances the shared
 * clock, so waits of minutes take no real time.
 */
#include "connectors/oauth/sign_in.hpp"

#include "base/text.hpp"
#include "connectors/gmail/gmail.hpp"
#include "signed_in.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using namespace std::literals;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

class OAuth : public SignedInTest {
protected:
    // The profile answer supplies the account name that a finished sign-in reports.
    OAuth() : SignedInTest{"Gmail"} { on("/profile", R"({"emailAddress":"ada@gmail.com","historyId":"1"})"); }

    /// Starts a sign-in, and gives the address that the browser is asked to show.
    std::string start_sign_in()
    {
        // Runs on the thread of the sign-in, and the promise carries the address across. A promise
        // can be set once, so a test can start one sign-in.
        const auto browser = [this](const std::string& url) {
            page_.set_value(url);
            return Result<>{};
        };
        // It has to run at the same time as the test. A deferred call would never start, and the
        // wait for the page below would never end.
        outcome = std::async(std::launch::async, oauth::sign_in, provider, &gmail::Gmail::find_account, browser,
                             network, std::stop_token{});
        return page_.get_future().get();
    }

    // Declared before `outcome` and so destroyed after it: the future waits for the sign-in's
    // thread, which may still use the promise.
    std::promise<std::string> page_;
    std::future<connectors::SourceResult<oauth::SignedIn>> outcome;
};

TEST(OAuthProviders, TakeTheirClientIdsFromTheEnvironment)
{
    const ScopedVariable google{"KELDORA_GOOGLE_CLIENT_ID", "google-id"};
    // A blank value counts as missing: the secret is left out, and a blank id below is an error
    // that names the variable.
    const ScopedVariable secret{"KELDORA_GOOGLE_CLIENT_SECRET", "  "};
    const ScopedVariable microsoft{"KELDORA_MS_CLIENT_ID", " "};

    EXPECT_EQ(must(oauth::google()).client_id, "google-id");
    EXPECT_EQ(must(oauth::google()).client_secret, std::nullopt);
    EXPECT_EQ(oauth::microsoft().error(),
              connectors::SourceError::needs_access(
                  "Outlook isn't set up in this build yet. It needs KELDORA_MS_CLIENT_ID."));
}

TEST_F(OAuth, SignsInWithPkceAndTurnsAwayEveryOtherVisitor)
{
    // The space and the ampersand show that both values are escaped, in the page's address and in
    // the token request.
    const ScopedVariable client_id{"KELDORA_GOOGLE_CLIENT_ID", "the id"};
    const ScopedVariable client_secret{"KELDORA_GOOGLE_CLIENT_SECRET", "the&secret"};
    provider = service.serving(must(oauth::google()));
    const auto page = start_sign_in();
    // A SHA-256 hash has 32 bytes, which make 43 characters of URL-safe base64 without padding.
    EXPECT_THAT(page, MatchesRegex(".*/auth\\?client_id=the\\+id&redirect_uri=http%3A%2F%2F127.0.0.1%3A[0-9]+"
                                   "&response_type=code&scope=[^&]*gmail.readonly&state=[-_A-Za-z0-9]{43}"
                                   "&code_challenge=[-_A-Za-z0-9]{43}&code_challenge_method=S256"
                                   "&access_type=offline&prompt=consent"));

    auto query = url::query_of(page);
    // The last visitor brings the right state and a second, forged one, and is refused too. None
    // of the three ends the sign-in, which the consent below completes.
    for (const auto& target : {"/favicon.ico"s, "/?code=x"s, "/?code=x&state=" + query["state"] + "&state=forged"})
        EXPECT_THAT(visit(query["redirect_uri"], target), StartsWith("HTTP/1.1 404 ")) << target;
    EXPECT_THAT(service.consent(page).get(),
                AllOf(HasSubstr("<h1>You're signed in</h1>"), EndsWith("You can close this page.</p>")));

    const auto signed_in = must(outcome.get());
    EXPECT_EQ(signed_in.account, (oauth::Account{"ada@gmail.com", "ada@gmail.com"}));
    EXPECT_EQ(signed_in.secret,
              R"({"access":"s3cret-token-1","refresh":"s3cret-token/refresh","expires":"2026-12-19T10:10:00Z"})");
    EXPECT_THAT(requests_to("/token").at(0).body, EndsWith("&client_id=the+id&client_secret=the%26secret"));
}

TEST_F(OAuth, OutwaitsASilentVisitorAndReportsARefusal)
{
    auto query = url::query_of(start_sign_in());
    const auto& back = query["redirect_uri"];
    auto silent = Peer::connect(*text::parse_number<std::uint16_t>(back.substr(back.rfind(':') + 1)));
    // Both waits must have begun before the clock moves, or the five seconds would pass unnoticed
    // and the silent visitor would never be sent away.
    clock.await_sleepers(2);
    clock.advance(5s);
    EXPECT_THAT(silent.read_to_end(), StartsWith("HTTP/1.1 404 "));

    // A refusal with the right state ends the sign-in, and no token is asked for.
    EXPECT_THAT(visit(back, "/?error=access_denied&state=" + query["state"]), HasSubstr("Nothing was connected"));
    EXPECT_EQ(error_of(outcome.get()), "Gmail wasn't connected.");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(OAuth, ServesTheBrowserOnBothLocalAddressesWhileSilentVisitorsWait)
{
    provider.redirect_host = "localhost";
    const auto page = start_sign_in();
    const auto back = url::query_of(page)["redirect_uri"];
    const auto port = *text::parse_number<std::uint16_t>(back.substr(back.rfind(':') + 1));
    // Neither visitor says anything, and the clock stands still, so their time never runs out. The
    // others must be served beside them, one on each local address.
    auto silent = Peer::connect(port);
    auto silent_too = Peer::connect(port, "::1");

    EXPECT_THAT(visit(back, "/favicon.ico", "::1"), StartsWith("HTTP/1.1 404 "));
    EXPECT_THAT(service.consent(page, "127.0.0.1").get(), HasSubstr("<h1>You're signed in</h1>"));
    EXPECT_EQ(must(outcome.get()).account.shown, "ada@gmail.com");
}

TEST_F(OAuth, GivesUpAfterFiveMinutesAndFreesItsPort)
{
    const auto back = url::query_of(start_sign_in())["redirect_uri"];
    clock.await_sleepers(1);
    clock.advance(300s);

    // get() returns once the sign-in is over, so by the visit below the port has to be closed.
    EXPECT_EQ(error_of(outcome.get()), "The sign-in took too long. Try again.");
    EXPECT_ANY_THROW(std::ignore = visit(back, "/"));
}

TEST_F(OAuth, RefreshesShortlyBeforeTheEndUntilAccessIsRevoked)
{
    auto first = session();
    EXPECT_EQ(must(first.access_token({})), "s3cret-token-1");
    // One second makes the difference: at 509 seconds the token is still used, also by a new
    // session, and at 510 it is replaced.
    clock.advance(509s);
    EXPECT_EQ(must(session().access_token({})), "s3cret-token-1");
    clock.advance(1s);
    EXPECT_EQ(must(first.access_token({})), "s3cret-token-2");

    service.revoke();
    // The hour outlasts the second token, so a refresh has to be tried and meets the revoked
    // access.
    clock.advance(1h);
    const auto sign_in_again = connectors::SourceError::needs_access("Sign in to Gmail again.");
    EXPECT_EQ(first.access_token({}).error(), sign_in_again);
    // Stored tokens that can't be read lead to the same request to sign in. A new session is made
    // to read them.
    must(secrets.set("key", "damaged", {}));
    EXPECT_EQ(session().access_token({}).error(), sign_in_again);
}

TEST_F(OAuth, UsesNoTokenThatItCouldNotSave)
{
    struct ReadOnly final : connectors::MemorySecrets {
        connectors::SourceResult<> set(const std::string&, const std::string&, const std::stop_token&) override
        {
            return fail(connectors::SourceError::failed("full"));
        }
    } read_only;
    // The qualified name calls the base class's set, past the override that fails, to put the
    // stored tokens in place.
    must(read_only.MemorySecrets::set("key", *must(secrets.get("key", {})), {}));
    oauth::OAuthSession unsaved{provider, "key", read_only, network};

    EXPECT_EQ(error_of(unsaved.access_token({})), "full");
    // Asked again, the session must not hand out the new token that it got but failed to store.
    EXPECT_EQ(error_of(unsaved.access_token({})), "full");
}

TEST_F(OAuth, ReadsEveryAnswerOfATokenEndpoint)
{
    // The body can outweigh the status: tokens sent with a 400 are accepted, and without
    // expires_in they last to 11:00. The largest 64-bit lifetime must not overflow the date, which
    // stays in 2027. An answer without a refresh token is a refusal even with a 200. The same HTML
    // is unreadable with a 200, but means unreachable with a 503.
    const auto unreachable = "Couldn't reach Gmail. Keldora will try again.";
    const std::pair<HttpReply, std::string> cases[] = {
        {{400, R"({"access_token":"a","refresh_token":"r"})"}, R"("expires":"2026-12-19T11:00:00Z")"},
        {{200, R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807})"}, R"("expires":"2027)"},
        {{200, R"({"access_token":"a"})"}, "Gmail refused the sign-in (no reason given)."},
        {{401, R"({"error":"invalid_client"})"}, "Gmail refused the sign-in (invalid_client)."},
        {{200, "<html>"}, "Gmail sent an unreadable sign-in answer."},
        {{503, "<html>"}, unreachable},
        {{.fault = HttpReply::Fault::hang_up}, unreachable},
    };
    for (const auto& [reply, expected] : cases) {
        const HttpServer endpoint{HttpServer::in_turn({reply})};
        provider.token_url = endpoint.url();
        const auto tokens = oauth::request_tokens(provider, {}, std::nullopt, network, {});
        // Tokens and errors both become text, so one table covers the two.
        EXPECT_THAT(tokens ? tokens->serialize() : error_of(tokens), HasSubstr(expected));
    }
}

} // namespace
} // namespace keldora::test
