#include "app/app.hpp"

#include "app/data/spare_folder.hpp"
#include "app/update/feed.hpp"
#include "engine/state_text.hpp"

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
    commands.add_writing_handler("snapshot", [this](const Json& arguments, const Commands::WrittenReply& reply) {
        answer_snapshot(arguments, reply);
    });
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
    spent.notify();
}

Result<App::FirstState> App::first_state()
{
    const std::scoped_lock lock{sending_};
    auto state = TRY(engine.ui_state());
    const auto version = sent_.take(state);
    spent.notify();
    return FirstState{std::move(state), version};
}

void App::answer_snapshot(const Json& arguments, const Commands::WrittenReply& reply)
{
    timing("snapshot asked");
    // A version that can't be read is no version: the page then takes the whole state.
    const auto since = json::field<std::optional<std::int64_t>>(arguments, "since").value_or(std::nullopt);
    const std::scoped_lock lock{sending_};
    // A page that has the last state sent, as the main page has from its first script, needs it no more.
    if (since && *since == sent_.version() && *since > 0) {
        reply(fmt::format(R"({{"version":{},"same":true}})", *since));
        return;
    }
    if (auto change = since ? sent_.change_since(*since) : std::nullopt) {
        reply(std::move(*change));
        return;
    }
    auto state = engine.ui_state();
    if (!state) {
        reply(fail(state.error()));
        return;
    }
    // The page that asks takes this state whole, and the others follow it by the change to it, so that the
    // next change applies on top of what each of them has. Written as text, the state never stands as a tree.
    auto text = state_text(*state);
    if (sent_.version() == 0)
        sent_.take(std::move(*state));
    else
        shell.emit("changed", sent_.change_to(std::move(*state)));
    text.replace(0, 1, fmt::format(R"({{"version":{},)", sent_.version()));
    reply(std::move(text));
    spent.notify();
}

} // namespace keldora::app
