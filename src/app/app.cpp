#include "app/app.hpp"

#include "app/update/feed.hpp"

namespace keldora {

App::App(Platform platform, Store store)
    : Platform{std::move(platform)},
      engine{std::move(store),
             {.clock = clock,
              .secrets = secrets,
              .changed = [this] { refresh(); },
              .demo = flags.demo,
              .updates_possible = update::feed().has_value()}}
{
    commands.add_handler("snapshot", [this](const Json&, const Commands::Reply& reply) { answer_snapshot(reply); });
}

void App::refresh()
{
    {
        const std::scoped_lock lock{holding_};
        if (holds_ > 0) {
            held_back_ = true;
            return;
        }
    }
    send_state();
    changed.notify();
}

App::RefreshHold::RefreshHold(App& app) : app_{app}
{
    const std::scoped_lock lock{app_.holding_};
    ++app_.holds_;
}

App::RefreshHold::~RefreshHold()
{
    {
        const std::scoped_lock lock{app_.holding_};
        if (--app_.holds_ > 0 || !std::exchange(app_.held_back_, false))
            return;
    }
    app_.refresh();
}

void App::send_state()
{
    const std::scoped_lock lock{sending_};
    if (const auto state = engine.ui_state()) {
        shell.emit("changed", *state);
        on.refreshed(*state);
    }
}

void App::answer_snapshot(const Commands::Reply& reply)
{
    timing("snapshot asked");
    const std::scoped_lock lock{sending_};
    reply(engine.ui_state().map([](const UiState& state) { return Json(state); }));
}

} // namespace keldora
