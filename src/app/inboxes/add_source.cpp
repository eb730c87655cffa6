/*
 * Connects a mailbox in three steps: prove that it can be read, store it, start reading it.
 * `add_source` turns the name of the kind into a `SourceKind`, and `check` picks the test for it.
 * Each test that passes gives an `Inbox`, whose name, account and config go into the `Source`,
 * while the secret is handed to the engine beside it. A failed test returns before anything is
 * stored, and the watch and the scanner are told only once the engine has given an id.
 */
#include "app/inboxes/add_source.hpp"

#include "app/app.hpp"
#include "app/inboxes/mail_apps.hpp"
#include "base/text.hpp"
#include "connectors/gmail/gmail.hpp"
#include "connectors/imap/imap.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/outlook/outlook.hpp"
#include "connectors/spark/tool.hpp"
#include "core/source_label.hpp"

namespace keldora::app {
namespace {

/// A mailbox that has proved readable.
struct Inbox {
    std::string display_name;
    std::string account;
    Json config;
    std::optional<std::string> secret;
};

connectors::Network network_of(const App& app)
{
    return {app.clock, app.mail_services.trust};
}

Result<Inbox> check_apple_mail()
{
    if (!connectors::can_read_mail())
        return fail("Keldora isn't allowed to read Apple Mail's folder.");
    // Only the name is set for a local mail program: the account stays empty, the config null and
    // the secret absent.
    return Inbox{std::string{core::label(SourceKind::apple_mail)}};
}

Result<Inbox> check_thunderbird()
{
    TRY(app::find_thunderbird_mail());
    return Inbox{std::string{core::label(SourceKind::thunderbird)}};
}

Result<Inbox> check_spark(const std::stop_token& stop)
{
    // A count of zero is a failure here, although Spark itself has answered: without a shared
    // account there is nothing to read.
    if (TRY(app::spark_shared(stop)) == 0)
        return fail(error_text(spark::not_shared()));
    return Inbox{std::string{core::label(SourceKind::spark)}};
}

Result<Inbox> check_imap(const App& app, const std::optional<ImapLogin>& typed, const std::stop_token& stop)
{
    if (!typed)
        return fail("Fill in the server, address and password.");
    // The host is trimmed and lowered, so " IMAP.Example.org " becomes "imap.example.org". The
    // user name is only trimmed, and the password is passed on exactly as typed.
    const imap::Login login{text::lower(text::trim(typed->login.host)), typed->login.port,
                            std::string{text::trim(typed->login.user)}};
    TRY(imap::check_login(login, typed->password, network_of(app), stop).map_error(connectors::error_text));
    return Inbox{login.display_name(), login.account(), login, typed->password};
}

Result<Inbox> sign_in(App& app, const connectors::SourceResult<oauth::OAuthProvider>& provider,
                      oauth::FindAccount find_account, const std::stop_token& stop)
{
    if (!provider)
        return fail(error_text(provider.error()));
    // Holds `app` and `stop` by reference, so it must not outlive this call. Since it goes through
    // `open_url`, a sign-in address that isn't https fails instead of reaching the browser.
    const auto browser = [&](const std::string& url) { return app::open_url(app.opener, url, stop); };
    const auto [account, secret] =
        TRY(oauth::sign_in(*provider, find_account, browser, network_of(app), stop).map_error(connectors::error_text));
    return Inbox{provider->name, account.name, {{"shown", account.shown}}, secret};
}

Result<Inbox> check(App& app, SourceKind kind, const std::optional<ImapLogin>& imap, const std::stop_token& stop)
{
    switch (kind) {
    case SourceKind::apple_mail: return check_apple_mail();
    case SourceKind::thunderbird: return check_thunderbird();
    case SourceKind::spark: return check_spark(stop);
    case SourceKind::imap: return check_imap(app, imap, stop);
    case SourceKind::gmail: return sign_in(app, app.mail_services.google(), gmail::Gmail::find_account, stop);
    // Leaves the switch for the Microsoft sign-in below. A new kind needs its own case, or it
    // would end up there too.
    case SourceKind::outlook: break;
    }
    return sign_in(app, app.mail_services.microsoft(), outlook::Outlook::find_account, stop);
}

} // namespace

Result<ImapLogin> ImapLogin::deserialize(const Json& json)
{
    ImapLogin typed;
    TRY(json::expect_object(json, "ImapLogin"));
    TRY(json::read(json, "host", typed.login.host));
    TRY(json::read(json, "port", typed.login.port));
    TRY(json::read(json, "user", typed.login.user));
    TRY(json::read(json, "password", typed.password));
    return typed;
}

Result<> add_source(App& app, const std::string& kind, const std::optional<ImapLogin>& imap,
                    const std::stop_token& stop)
{
    if (app.engine.is_demo())
        return fail("This is the demo, so no inbox can be connected.");

    const auto known = from_name<SourceKind>(kind);
    if (!known)
        return fail("Keldora can't read that kind of inbox.");
    const auto inbox = TRY(check(app, *known, imap, stop));
    const Source source{
        .kind = *known, .display_name = inbox.display_name, .account = inbox.account, .config = inbox.config};
    const auto id = TRY(app.engine.connect_source(source, inbox.secret, stop));

    app.mail_watch.follow_sources();
    app.scanner.start_scans(id);
    return {};
}

} // namespace keldora::app
