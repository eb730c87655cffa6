#pragma once

#include "app/background/mail_watch.hpp"
#include "app/commands/commands.hpp"
#include "app/flags.hpp"
#include "app/hooks.hpp"
#include "app/platform/notifier.hpp"
#include "app/platform/opener.hpp"
#include "app/platform/shell.hpp"
#include "app/platform/widget.hpp"
#include "app/state/sent_state.hpp"
#include "app/timing.hpp"
#include "app/window/routes.hpp"
#include "base/signal.hpp"
#include "base/task_group.hpp"
#include "engine/engine.hpp"
#include "engine/offer_feed.hpp"
#include "engine/scanner.hpp"

#include <filesystem>
#include <mutex>

namespace keldora::app {

/// What the application is given to run on. Whatever it refers to outlives the application.
struct Platform {
    Flags flags;
    Timing timing;
    std::filesystem::path program;     ///< The running program's file, as it was called at start.
    std::filesystem::path data_folder; ///< In the demo it may not exist, and is the real application's.

    const Clock& clock;
    connectors::Secrets& secrets;
    connectors::MailServices mail_services;
    engine::SourceMaker make_source;
    engine::Judge& judge;

    Shell& shell;
    Opener& opener;
    Notifier& notifier;
    Widget& widget;
};

/// What all features share. It knows none of them: they add their commands and join its hooks, and
/// are listed in application.hpp.
class App : public Platform {
public:
    App(Platform platform, store::Store store);

    /// Sends the pages the present state and wakes the state loop. The engine has this done after
    /// every change, so there is no need to after one of its operations.
    void refresh();
    /// Only sends the pages the present state.
    void send_state();

    /// The state that the main page starts from, handed to it whole, and its version among those sent.
    struct FirstState {
        engine::UiState state;
        std::int64_t version = 0;
    };
    [[nodiscard]] Result<FirstState> first_state();

    /// While one lives, refreshes wait, and then come as one. For a command whose later steps the pages
    /// must find done in the state that they are sent.
    class RefreshHold {
    public:
        explicit RefreshHold(App& app);
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;
        ~RefreshHold();

    private:
        App& app_;
    };
    [[nodiscard]] RefreshHold hold_refreshes() { return RefreshHold{*this}; }

    Hooks on;
    base::Signal changed; ///< Wakes the state loop.
    /// Tells that a burst of work, such as making a state, has freed what it took: wakes the loop that hands
    /// memory back once the application rests.
    base::Signal spent;
    Routes routes{shell};

    engine::Engine engine;
    engine::Scanner scanner{engine, judge, make_source};
    engine::OfferFeed offer_feed{engine};
    MailWatch mail_watch{engine, scanner};

    /// Every loop and every command that waits. All have ended before any feature is destroyed.
    base::TaskGroup tasks;
    Commands commands{tasks};

private:
    /// With `since`, the version that the page has, it is answered with the state only when that is not the last.
    void answer_snapshot(const Json& arguments, const Commands::WrittenReply& reply);

    /// Held from building a state until it is on its way, so that none can overtake a newer one.
    std::mutex sending_;
    SentState sent_; ///< Guarded by `sending_`.

    std::mutex holding_; ///< Guards the two below.
    int holds_ = 0;
    bool held_back_ = false;
};

} // namespace keldora::app
