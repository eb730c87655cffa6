/*
 * Builds the application that the tests drive, over a data folder and fakes that outlive it, so
 * that a test can quit and launch again on the same files. Both public launches end in the private
 * one, which quits the running application, picks the notifier and the store, and hands over the
 * fakes. The helpers after it work on whichever application was launched last. `settle` needs
 * `start` first, as it waits for a loop to ask the notification server.
 */
#include "app/app_fixture.hpp"

#include "app/reminders/durable_notifier.hpp"
#include "connectors/mail_source.hpp"
#include "engine/opening.hpp"

#include <future>

namespace keldora::test {
namespace {

class EmptyMailbox final : public connectors::MailSource {
public:
    explicit EmptyMailbox(SourceId id) : connectors::MailSource{id} {}

private:
    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor&, Reach,
                                                           const std::stop_token&) override
    {
        return connectors::Batch{};
    }
};

} // namespace

void AppTest::launch(const app::Flags& flags, std::unique_ptr<app::Notifier> other_notifier)
{
    const auto make_source =
        [this](const Source& source,
               connectors::Secrets&) -> connectors::SourceResult<std::unique_ptr<connectors::MailSource>> {
        // Noted when the mailbox is made, not in `read_batch`, so the number of batches asked of
        // it doesn't show in `reads`.
        reads.add(source.id);
        return std::make_unique<EmptyMailbox>(source.id);
    };
    launch(flags, secrets, {}, make_source, std::move(other_notifier));
}

void AppTest::launch_with_real_mail(connectors::Secrets& store, const connectors::MailServices& services)
{
    launch({}, store, services, engine::scan::real_sources(data_folder, clock, services), nullptr);
}

void AppTest::launch(const app::Flags& flags, connectors::Secrets& secret_store,
                     const connectors::MailServices& services, engine::SourceMaker make_source,
                     std::unique_ptr<app::Notifier> other_notifier)
{
    // The old application goes first: it was given `*notifier`, which is replaced below, and it
    // still uses the store in the folder that is opened again.
    application.reset();
    const app::RequestFile requests{flags.demo ? std::nullopt : std::optional{data_folder}};
    notifier = other_notifier ? std::move(other_notifier)
                              : std::make_unique<app::DurableNotifier>(clock, notifications, requests);
    auto store = must(flags.demo ? engine::open_demo_store() : engine::open_store(data_folder));
    application.emplace(
        app::Platform{
            .flags = flags,
            .program = program,
            .data_folder = data_folder,
            .clock = clock,
            .secrets = secret_store,
            .mail_services = services,
            .make_source = std::move(make_source),
            .judge = judge,
            .shell = shell,
            .opener = opener,
            .notifier = *notifier,
            .widget = widget,
        },
        std::move(store));
    // A new `App` comes without the listener of the last one. States sent while it was being built
    // are not recorded.
    app().on.refreshed.add([this](const engine::UiState& state) { states.add(state); });
}

void AppTest::settle()
{
    // Every pass asks for the server midway. The first may have begun earlier; the third follows the second's end.
    for (int pass = 0; pass < 3; ++pass) {
        // Read before `notify`, so that an ask set off by that very call counts as new.
        const int before = notifications.times_asked;
        app().changed.notify();
        ASSERT_TRUE(eventually([&] {
            clock.shorten_pauses(std::chrono::milliseconds{400});
            return notifications.times_asked > before;
        }));
    }
}

Result<Json> AppTest::call(std::string_view command, const Json& arguments)
{
    // Shared, because the answer may come from another thread: `set_value` can still be running
    // there when `get` returns and this frame ends.
    const auto answer = std::make_shared<std::promise<Result<Json>>>();
    app().commands.call(command, arguments, [answer](const Result<Json>& outcome) { answer->set_value(outcome); });
    return answer->get_future().get();
}

TrialId AppTest::add_trial(std::string service, std::string_view ends_on)
{
    return must(app().engine.save_trial(
        {.service = std::move(service), .ends_on = day(ends_on), .price_minor = 999, .currency = "EUR"}));
}

SourceId AppTest::add_source(std::string kind, std::string account)
{
    const Source source{.kind = must(from_name<SourceKind>(kind)), .display_name = kind, .account = std::move(account)};
    return must(app().engine.connect_source(source, std::nullopt, {}));
}

Result<Json> AppTest::set(const Json& patch)
{
    // Starting from the stored settings keeps the keys that the patch doesn't name.
    Json settings = app().engine.settings();
    settings.update(patch);
    return call("save_settings", {{"settings", settings}});
}

} // namespace keldora::test
