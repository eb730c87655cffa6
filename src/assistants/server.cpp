#include "assistants/server.hpp"

#include "base/deadline.hpp"
#include "base/log.hpp"
#include "engine/engine.hpp"

#include <memory>

namespace keldora::assistants {
namespace {

constexpr auto area = "assistants";
constexpr std::chrono::seconds pause_after_failure{1};
/// A bridge sends its request as soon as it has connected, and waits for the answer in turn.
constexpr int most_at_once = 8;
constexpr std::chrono::seconds time_for_the_request{5};

/// Gives back a place among those served at once, however the serving ends.
class Place {
public:
    explicit Place(std::atomic<int>& taken) : taken_{taken} {}
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() { --taken_; }

private:
    std::atomic<int>& taken_;
};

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
        listen();
    }
}

void Server::renew()
{
    const std::scoped_lock lock{mutex_};
    if (stopped_ || !listening_.joinable() || files::file_id(path_) == socket_)
        return;
    listening_ = {};
    listen();
}

void Server::listen()
{
    auto listener = Listener::open(path_);
    if (!listener)
        return base::log_line(area, listener.error());
    socket_ = files::file_id(path_);
    listening_ = std::jthread{[this, listener = std::move(*listener)](const std::stop_token& stop) mutable {
        serve(std::move(listener), stop);
    }};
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
            // One that can't be served now is closed, and its bridge says that Keldora didn't answer.
            if (serving_.fetch_add(1) >= most_at_once) {
                --serving_;
                continue;
            }
            const auto connection = std::make_shared<Connection>(std::move(*accepted));
            if (!connections_.start(area, [this, connection](const std::stop_token& quit) {
                    const Place place{serving_};
                    serve_connection(*connection, quit);
                }))
                --serving_;
        } else if (!stop.stop_requested()) {
            // Such as running out of descriptors, which passes.
            base::log_line(area, accepted.error());
            engine_.clock().sleep_for(pause_after_failure, stop);
        }
    }
}

Result<std::string> Server::read_request(Connection& connection, const std::stop_token& stop) const
{
    // Over before the answer goes, so that its timer is gone by the time the bridge has read it.
    const base::Deadline deadline{engine_.clock(), time_for_the_request, stop};
    return connection.read_line(deadline.token());
}

void Server::serve_connection(Connection& connection, const std::stop_token& stop)
{
    const auto line = read_request(connection, stop);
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
