#pragma once

#include "base/iso_time.hpp"
#include "connectors/secrets.hpp"
#include "core/mail_message.hpp"
#include "core/money.hpp"
#include "engine/engine.hpp"
#include "engine/found_mail.hpp"
#include "engine/opening.hpp"
#include "store/events.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/builders.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <atomic>

namespace keldora::test {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// An engine on a database file, at ten in the morning of 19 December 2026, with subscriptions on.
class EngineFixture : public testing::Test {
protected:
    EngineFixture() { configure({.onboarded = true, .subscriptions = true}); }

    void configure(const Settings& settings) { must(store::save_settings(store, settings)); }
    TrialId add(const Trial& record) { return must(store::save_trial(store, record)); }
    Trial get(TrialId id) { return must(store::get_trial(store, id)); }
    std::vector<Trial> records() { return must(store::list_trials(store)); }
    engine::UiState state() { return must(engine.ui_state()); }

    /// Every record as "service status end price".
    std::string shown_records()
    {
        std::vector<std::string> parts;
        for (const Trial& record : records()) {
            auto& part = parts.emplace_back(fmt::format("{} {}", record.service, name_of(record.status)));
            if (record.ends_on)
                part += ' ' + iso::format(*record.ends_on).substr(5);
            if (const auto price = money::of_trial(record))
                part += ' ' + money::format(*price);
        }
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    std::vector<std::string> history(TrialId id)
    {
        return must(store.column<std::string>("SELECT kind FROM events WHERE trial_id = ?1 ORDER BY id", id));
    }

    SourceId connect(std::string kind, std::string account = "", Json config = nullptr,
                     const std::optional<std::string>& secret = {})
    {
        const Source source{.kind = must(from_name<SourceKind>(kind)),
                            .display_name = "Inbox",
                            .account = account,
                            .config = std::move(config)};
        return must(engine.connect_source(source, secret, {}));
    }

    /// Makes every `statement` ("INSERT ON events") fail from now on.
    void refuse(std::string_view statement)
    {
        must(store.execute(
            fmt::format("CREATE TRIGGER refusal BEFORE {} BEGIN SELECT RAISE(ABORT, 'refused'); END", statement)));
    }

    ScopedVariable zone{"TZ", "UTC"};
    ScopedVariable no_spark{"KELDORA_SPARK", std::nullopt};
    ScratchFolder folder;
    ManualClock clock{utc("2026-12-19 10:00")};
    connectors::MemorySecrets secrets;
    std::atomic<int> changes = 0;
    /// Sees each state that the engine's callback builds.
    std::function<void(const engine::UiState&)> seen = [](const engine::UiState&) {};

    /// Its callback asks for the state, as the application's does, and would hang under a lock.
    engine::Engine engine{must(engine::open_store(folder / "data")),
                          {.clock = clock, .secrets = secrets, .changed = [this] {
                               if (const auto state = engine.ui_state())
                                   seen(*state);
                               ++changes;
                           }}};
    /// A second connection, to prepare and inspect what the engine keeps to itself.
    store::Store store = must(store::open(folder / "data/keldora.db"));
};

/// The mail with whom of the reader's it reached, as the connector of an inbox of "me@example.org" tells it: its one
/// recipient, where that is the reader. A mail whose connector told already is left as it is.
inline MailMessage to_the_reader(MailMessage mail)
{
    if (mail.to_owner && !mail.reached && mail.to) {
        mail.recipients = {*mail.to};
        mail.reached = mail.to;
        mail.to_identity = mail.to == "me@example.org";
    }
    return mail;
}

/// A mail of Figma's billing to the reader, that the reader's server proved, with what the rules found in it.
inline engine::FoundMail figma_billing(std::string id, UtcMoment received, detect::Finding finding)
{
    return {{.id = std::move(id),
             .from_address = "billing@figma.com",
             .subject = "Hello",
             .to = "me@example.org",
             .received = received,
             .authentication = {"mx.example.org; dkim=pass header.d=figma.com"},
             .plain_sender = true,
             .recipients = {"me@example.org"},
             .reached = "me@example.org",
             .to_identity = true,
             .to_owner = true},
            std::move(finding)};
}

/// The value with `change` applied, for rows of a table.
template <class T>
T with(T value, const std::type_identity_t<std::function<void(T&)>>& change)
{
    change(value);
    return value;
}

} // namespace keldora::test
