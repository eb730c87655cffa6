#include "app/app.hpp"

#include "app/data/spare_folder.hpp"
#include "app/update/feed.hpp"

namespace keldora::app {

App::App(Platform platform, store::Store store)
    : Platform{std::move(platform)},
      engine{std::move(store),
             {.clock = clock,
              .secrets = secrets,
              .changed = [this] { refresh(); },
              .demo = flags.demo,
              .updates_possible = update::feed().has_value(),
              .spare_folder = flags.demo ? std::filesystem::path{} : app::spare_folder(data_folder)}}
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
    if (auto state = engine.ui_state()) {
        on.refreshed(*state);
        shell.emit("changed", sent_.change_to(std::move(*state)));
    }
}

void App::answer_snapshot(const Commands::Reply& reply)
{
    timing("snapshot asked");
    const std::scoped_lock lock{sending_};
    auto state = engine.ui_state();
    if (!state) {
        reply(fail(state.error()));
        return;
    }
    // The page that asks takes this state whole, and the others follow it by the change to it, so that the
    // next change applies on top of what each of them has.
    Json whole = *state;
    const bool first = sent_.version() == 0;
    auto change = sent_.change_to(std::move(*state), whole);
    if (!first)
        shell.emit("changed", change);
    whole["version"] = sent_.version();
    reply(std::move(whole));
}

} // namespace keldora::app
