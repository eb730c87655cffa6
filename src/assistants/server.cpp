#include "assistants/server.hpp"

#include "base/log.hpp"
#include "engine/engine.hpp"

#include <memory>

namespace keldora::assistants {
namespace {

constexpr auto area = "assistants";
constexpr std::chrono::seconds pause_after_failure{1};

} // namespace

void Server::sync()
{
    const std::scoped_lock lock{mutex_};
    // The socket in the demo's data folder is the real application's.
    if (stopped_ || engine_.is_demo())
        return;

    if (!engine_.settings().assistants) {
        listening_ = {};
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    } else if (!listening_.joinable()) {
        auto listener = Listener::open(path_);
        if (!listener)
            return log_line(area, listener.error());
        listening_ = std::jthread{[this, listener = std::move(*listener)](const std::stop_token& stop) mutable {
            serve(std::move(listener), stop);
        }};
    }
}

void Server::stop()
{
    const std::scoped_lock lock{mutex_};
    stopped_ = true;
    listening_ = {};
    connections_.request_stop();
    connections_.join();
}

void Server::serve(Listener listener, const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        if (auto accepted = listener.accept(stop)) {
            const auto connection = std::make_shared<Connection>(std::move(*accepted));
            connections_.start(
                area, [this, connection](const std::stop_token& quit) { serve_connection(*connection, quit); });
        } else if (!stop.stop_requested()) {
            // Such as running out of descriptors, which passes.
            log_line(area, accepted.error());
            engine_.clock().sleep_for(pause_after_failure, stop);
        }
    }
}

void Server::serve_connection(Connection& connection, const std::stop_token& stop)
{
    const auto line = connection.read_line(stop);
    if (!line)
        return;
    const auto result = answer(*line);
    const Json reply = result ? Json{{"done", json::sorted(*result)}} : Json{{"error", result.error()}};
    // A bridge that has gone needs no answer.
    std::ignore = connection.write_line(json::write(reply), stop);
}

Result<Json> Server::answer(std::string_view line)
{
    if (!engine_.settings().assistants)
        return fail("The user has turned assistants off.");
    const auto request = TRY(json::parse(line));
    const auto outcome = TRY(call_tool(engine_, request));
    if (outcome.note)
        tell_(*outcome.note);
    return Result<Json>(tl::in_place, outcome.result);
}

} // namespace keldora::assistants
