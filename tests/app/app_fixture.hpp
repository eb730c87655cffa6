#pragma once

#include "app/application.hpp"
#include "app/fakes.hpp"
#include "connectors/secrets.hpp"
#include "support/builders.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gmock/gmock.h>

namespace keldora::test {

/// The whole application on a real database in a scratch home, with a clock that stands at
/// 2026-12-19 10:00 and a desktop of fakes. Its loops run only after `start`.
class AppTest : public testing::Test {
protected:
    AppTest() { launch(); }

    /// Quits the application and makes a new one on the same data folder.
    void launch(const app::Flags& flags = {}, std::unique_ptr<app::Notifier> other_notifier = {});
    /// The same, with this secret store, and with mailboxes that are really read.
    void launch_with_real_mail(connectors::Secrets& store, const connectors::MailServices& services);
    void start() { application->start(); }
    [[nodiscard]] app::App& app() { return application->app; }

    /// Lets the state loop finish a pass that has seen all changes so far. No time passes on the wall clock.
    void settle();

    /// Calls a command as a page would, and waits for the answer.
    Result<Json> call(std::string_view command, const Json& arguments = Json::object());

    /// Adds a running trial that will cost €9.99 a month.
    TrialId add_trial(std::string service, std::string_view ends_on);
    SourceId add_source(std::string kind, std::string account = {});
    /// Saves the stored settings with these keys changed.
    Result<Json> set(const Json& patch);

    ScratchFolder home;
    ScopedVariable home_variable{"HOME", home.path()};
    ScopedVariable config_variable{"XDG_CONFIG_HOME", std::nullopt};
    ScopedVariable mail_variable{"KELDORA_MAIL_ROOT", home / "Mail"};
    ScopedVariable runtime_variable{"XDG_RUNTIME_DIR", (home / "runtime").string()};
    std::filesystem::path data_folder = home / "data";
    std::filesystem::path program = "/opt/keldora/keldora";

    ManualClock clock{utc("2026-12-19 10:00")};
    connectors::MemorySecrets secrets;
    engine::NoJudge judge;
    FakeShell shell;
    /// Each state that the pages were sent, whole.
    Record<Json> states;
    FakeOpener opener;
    FakeNotificationServer notifications;
    /// Each launch has a new one.
    std::unique_ptr<app::Notifier> notifier;
    app::NoWidget widget;
    /// The source of each read. Every mailbox is empty.
    Record<SourceId> reads;

    std::optional<app::Application> application;

private:
    void launch(const app::Flags& flags, connectors::Secrets& secret_store, const connectors::MailServices& services,
                engine::SourceMaker make_source, std::unique_ptr<app::Notifier> other_notifier);
};

} // namespace keldora::test
