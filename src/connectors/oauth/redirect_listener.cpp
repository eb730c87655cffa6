#include "connectors/oauth/redirect_listener.hpp"

#include "base/deadline.hpp"
#include "base/loopback.hpp"
#include "base/task_group.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace keldora::oauth {
namespace {

constexpr std::size_t longest_request = 8192;
constexpr std::chrono::seconds time_for_a_connection{5};
constexpr std::chrono::milliseconds pause_after_failed_accept{100};
/// A browser opens a few connections at once; beyond these, one is closed unanswered.
constexpr std::size_t most_at_once = 16;

constexpr auto not_found = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string page(std::string_view title, std::string_view line)
{
    constexpr auto style = "body{font:16px/1.5 -apple-system,system-ui,sans-serif;display:grid;place-content:center;"
                           "min-height:90vh;text-align:center}h1{font-size:24px;margin:0 0 8px}p{margin:0}";
    const auto html = fmt::format(R"(<!doctype html><meta charset=utf-8><meta name=color-scheme content="light dark">)"
                                  "<title>{0}</title><style>{1}</style><h1>{0}</h1><p>{2}</p>",
                                  title, style, line);
    return fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n"
                       "Connection: close\r\n\r\n{}",
                       html.size(), html);
}

std::string answer_to(const std::optional<Redirect>& redirect)
{
    if (!redirect)
        return not_found;
    if (!redirect->code)
        return page("Nothing was connected", "Go back to Keldora to try again. You can close this page.");
    return page("You're signed in", "Go back to Keldora. You can close this page.");
}

/// Empty once the connection has ended, in whatever way.
std::string receive(GSocket* connection, std::size_t most, GCancellable* cancellable)
{
    std::string bytes(most, '\0');
    const auto count = g_socket_receive(connection, bytes.data(), most, cancellable, nullptr);
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return bytes;
}

std::string read_first_line(GSocket* connection, GCancellable* cancellable)
{
    std::string request;
    while (request.size() < longest_request && !text::contains(request, "\r\n")) {
        const auto more = receive(connection, longest_request - request.size(), cancellable);
        if (more.empty())
            break;
        request += more;
    }
    return request.substr(0, request.find_first_of("\r\n"));
}

std::optional<Redirect> redirect_in(std::string_view first_line, const std::string& state)
{
    const auto pieces = text::split(first_line, ' ');
    auto query = url::query_of(pieces.size() > 1 ? pieces[1] : "");
    if (query["state"] != state)
        return std::nullopt;
    return query.contains("code") ? Redirect{query["code"]} : Redirect{};
}

std::optional<Redirect> serve(GSocket* connection, const std::string& state, const std::stop_token& stop)
{
    const glib::Cancellable cancellable{stop};
    auto redirect = redirect_in(read_first_line(connection, cancellable.get()), state);

    const auto answer = answer_to(redirect);
    g_socket_send(connection, answer.data(), answer.size(), nullptr, nullptr);
    // Closing with the rest of the request unread would reset the connection, and the page with it.
    g_socket_shutdown(connection, false, true, nullptr);
    while (!receive(connection, longest_request, cancellable.get()).empty()) {
    }
    return redirect;
}

/// The redirect that one of the connections has brought.
class Outcome {
public:
    void set(Redirect redirect)
    {
        const std::scoped_lock lock{mutex_};
        if (!found_)
            found_ = std::move(redirect);
        changed_.notify_all();
    }

    /// None when stopped first.
    [[nodiscard]] std::optional<Redirect> wait(const std::stop_token& stop)
    {
        std::unique_lock lock{mutex_};
        changed_.wait(lock, stop, [this] { return found_.has_value(); });
        return found_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Redirect> found_;
};

/// Gives each connection that comes to `socket` a thread and a few seconds of its own, so that a silent one
/// holds up no other.
void serve_all(GSocket* socket, base::TaskGroup& connections, const std::string& state, const Clock& clock,
               Outcome& outcome, const std::stop_token& stop)
{
    const glib::Cancellable cancellable{stop};
    while (!stop.stop_requested()) {
        GSocket* const accepted = g_socket_accept(socket, cancellable.get(), nullptr);
        if (!accepted) {
            clock.sleep_for(pause_after_failed_accept, stop);
            continue;
        }
        const std::shared_ptr<GSocket> connection{accepted, g_object_unref};
        if (connections.running() >= most_at_once)
            continue;
        connections.start("sign-in", [connection, &state, &clock, &outcome](const std::stop_token& done) {
            const base::Deadline deadline{clock, time_for_a_connection, done};
            if (auto redirect = serve(connection.get(), state, deadline.token()))
                outcome.set(std::move(*redirect));
        });
    }
}

} // namespace

Result<RedirectListener> RedirectListener::open(std::string_view host)
{
    std::vector<glib::Object<GSocket>> sockets;
    if (host == "localhost")
        sockets = TRY(loopback::listen_on_both());
    else
        sockets.push_back(TRY(loopback::listen()));
    const auto port = TRY(loopback::port_of(sockets.front().get()));
    return RedirectListener{std::move(sockets), port};
}

std::optional<Redirect> RedirectListener::wait_for(const std::string& state, const Clock& clock,
                                                   const std::stop_token& stop) const
{
    Outcome outcome;
    base::TaskGroup connections;
    // Each socket is accepted on by a thread of its own: waiting on both at once would take GIO's main-loop
    // sources, which a stop from another thread can leave behind. Stopped and joined, before the
    // connections that they started and before the outcome.
    base::TaskGroup accepting;
    for (const auto& socket : sockets_)
        accepting.start("sign-in",
                        [socket = socket.get(), &connections, &state, &clock, &outcome](const std::stop_token& done) {
                            serve_all(socket, connections, state, clock, outcome, done);
                        });
    return outcome.wait(stop);
}

} // namespace keldora::oauth
