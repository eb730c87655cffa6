/*
 * Runs blocking HTTP requests over a pool of libsoup sessions. Client::send takes an idle session
 * or makes one, runs the request under one deadline and gives the session back once the body was
 * read whole. In between, Session::send builds the message, exchanges it and follows redirects
 * itself, with a new message for each hop. The deadline and the connect timer both work through
 * the GCancellable that sending, reading and closing share.
 */
#include "connectors/http.hpp"

#include "base/deadline.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"
#include "base/version.hpp"

#include <libsoup/soup.h>

#include <array>

namespace keldora::http {
namespace {

constexpr int most_redirects = 10;

using Uri = Handle<GUri, g_uri_unref>;
using Message = glib::Object<SoupMessage>;

/// `address` may be relative to `base`, if there is one.
Result<Uri> parse_address(const std::string& address, GUri* base = nullptr)
{
    Uri uri{g_uri_parse_relative(base, address.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr)};
    const char* const host = uri ? g_uri_get_host(uri.get()) : nullptr;
    if (!host || !*host || !text::is_one_of(g_uri_get_scheme(uri.get()), {"http", "https"}))
        return fail("not a web address");
    return uri;
}

Result<Message> make_message(GUri* uri, const Headers& headers, const std::optional<Content>& post)
{
    Message message{soup_message_new_from_uri(post ? "POST" : "GET", uri)};
    // Left to itself, libsoup would follow redirects before Session::send could count them, refuse
    // plain HTTP and drop the headers.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    for (const auto& [name, value] : headers) {
        // A line break would end the header early and let the rest of the value pass for another
        // one.
        if (value.find_first_of("\r\n") != std::string::npos)
            return fail("a line break in the header {}", name);
        soup_message_headers_replace(soup_message_get_request_headers(message.get()), name.c_str(), value.c_str());
    }
    if (post) {
        const glib::Bytes bytes{g_bytes_new(post->bytes.data(), post->bytes.size())};
        soup_message_set_request_body_from_bytes(message.get(), post->type.c_str(), bytes.get());
    }
    return message;
}

// A header that arrives twice keeps its first value, as emplace leaves an existing name alone.
// is_redirect relies on the lower case to find "location".
Headers headers_of(SoupMessage* message)
{
    Headers headers;
    SoupMessageHeadersIter next;
    soup_message_headers_iter_init(&next, soup_message_get_response_headers(message));
    for (const char *name = nullptr, *value = nullptr; soup_message_headers_iter_next(&next, &name, &value);)
        headers.emplace(text::ascii_lower(name), value);
    return headers;
}

Result<std::string> read_body(GInputStream* stream, std::size_t limit, GCancellable* cancellable)
{
    std::string body;
    std::array<char, 16'384> piece{};
    for (glib::Error error;;) {
        const auto count = g_input_stream_read(stream, piece.data(), piece.size(), cancellable, error.out());
        if (count < 0)
            return fail(error.message());
        if (count == 0)
            return body;
        // The body never outgrows the limit, so the subtraction can't wrap. With a limit of 20,000
        // bytes, a first piece of 16,384 leaves room for 3,616: a second of exactly that size is
        // kept, a larger one fails.
        if (static_cast<std::size_t>(count) > limit - body.size())
            return fail("the answer is larger than {} bytes", limit);
        body.append(piece.data(), static_cast<std::size_t>(count));
    }
}

/// Cancels a message whose connection takes too long to come about. One that is open already starts no timer.
class ConnectWatch {
public:
    ConnectWatch(SoupMessage* message, Duration limit, GCancellable* cancellable)
        : message_{message},
          limit_{limit},
          cancellable_{cancellable},
          handler_{g_signal_connect_swapped(message, "network-event", G_CALLBACK(on_event), this)}
    {}
    // The signal handler and the timer's thread hold this object's address, so it must stay where
    // it is.
    ConnectWatch(const ConnectWatch&) = delete;
    ConnectWatch& operator=(const ConnectWatch&) = delete;
    // With the handler gone no event can start another timer; timer_ is then destroyed, which
    // stops and joins its thread.
    ~ConnectWatch() { g_signal_handler_disconnect(message_, handler_); }

private:
    static void on_event(ConnectWatch* watch, GSocketClientEvent event)
    {
        if (event == G_SOCKET_CLIENT_COMPLETE) {
            watch->timer_ = {};
        } else if (!watch->timer_.joinable()) {
            // The first event starts the timer and later ones find it running, so the limit covers
            // the whole way to an open connection.
            watch->timer_ = std::jthread{[watch](const std::stop_token& connected) {
                if (SystemClock{}.sleep_for(watch->limit_, connected))
                    g_cancellable_cancel(watch->cancellable_);
            }};
        }
    }

    SoupMessage* message_;
    Duration limit_;
    GCancellable* cancellable_;
    gulong handler_;
    std::jthread timer_;
};

bool is_redirect(const Response& response)
{
    const int status = response.status;
    // Other 3xx statuses, such as 304, and a redirect without a location count as plain answers.
    return ((status >= 301 && status <= 303) || status == 307 || status == 308) &&
           response.headers.contains("location");
}

} // namespace

class Client::Session {
public:
    // With an idle timeout, libsoup would close connections from the main loop's thread.
    explicit Session(const connectors::Trust& trust)
        : trust_{trust}, session_{soup_session_new_with_options("timeout", 0, "idle-timeout", 0, nullptr)}
    {
        soup_session_set_user_agent(session_.get(), fmt::format("Keldora/{}", base::version()).c_str());
        soup_session_remove_feature_by_type(session_.get(), SOUP_TYPE_AUTH_MANAGER);
    }

    Result<Response> send(const Request& request, const std::stop_token& stop)
    {
        auto uri = TRY(parse_address(request.url));
        auto response = TRY(exchange(TRY(make_message(uri.get(), request.headers, request.post)), request, stop));
        if (request.redirects == Redirects::none || request.post)
            return response;

        for (int followed = 0; is_redirect(response); ++followed) {
            // Ten hops are followed; an eleventh redirect in a row fails.
            if (followed == most_redirects)
                return fail("too many redirects");
            uri = TRY(parse_address(response.headers["location"], uri.get()));
            if (!is_secure(uri.get()))
                return fail("redirected to an address that isn't secure");
            // The caller's headers may hold credentials meant for the first server, so they stay
            // behind.
            response = TRY(exchange(TRY(make_message(uri.get(), {}, std::nullopt)), request, stop));
        }
        return response;
    }

private:
    static bool is_secure(GUri* uri) { return std::string_view{g_uri_get_scheme(uri)} == "https"; }

    Result<> choose_route(GUri* uri)
    {
        soup_session_set_proxy_resolver(
            session_.get(), connectors::is_loopback(g_uri_get_host(uri)) ? nullptr : g_proxy_resolver_get_default());
        // The database is loaded at the first HTTPS address and kept for the session's life; plain
        // HTTP doesn't need it.
        if (is_secure(uri) && !database_) {
            database_ = TRY(trust_.database());
            soup_session_set_tls_database(session_.get(), database_.get());
        }
        return {};
    }

    Result<Response> exchange(const Message& message, const Request& request, const std::stop_token& stop)
    {
        TRY(choose_route(soup_message_get_uri(message.get())));
        // Each hop gets its own, so cancelling one whose body was too large doesn't touch the
        // next.
        const glib::Cancellable cancellable{stop};
        // Declared after the cancellable, so the timer's thread is joined before that goes.
        const ConnectWatch watch{message.get(), request.connect_limit, cancellable.get()};

        glib::Error error;
        const glib::Object<GInputStream> stream{
            soup_session_send(session_.get(), message.get(), cancellable.get(), error.out())};
        if (!stream)
            return fail(error.is(G_IO_ERROR, G_IO_ERROR_CANCELLED) ? "no answer in time" : error.message());

        // From here on there is an answer: a body that fails to arrive leaves the status and
        // headers usable.
        Response response{.status = static_cast<int>(soup_message_get_status(message.get())),
                          .headers = headers_of(message.get()),
                          .body = read_body(stream.get(), request.body_limit, cancellable.get())};
        // Closing reads what is left of the body, and that may have no end.
        if (!response.body) {
            // This matches the wording of read_body's error, so the two must change together.
            response.too_large = response.body.error().starts_with("the answer is larger than");
            g_cancellable_cancel(cancellable.get());
        }
        g_input_stream_close(stream.get(), cancellable.get(), nullptr);
        return response;
    }

    const connectors::Trust& trust_;
    std::shared_ptr<GTlsDatabase> database_;
    glib::Object<SoupSession> session_;
};

Client::Client(connectors::Trust trust) : trust_{std::move(trust)} {}

Client::~Client() = default;

Result<Response> Client::send(const Request& request, const std::stop_token& stop) const
{
    const SystemClock clock;
    const base::Deadline deadline{clock, request.time_limit, stop};
    auto session = take_session();
    auto response = session->send(request, deadline.token());

    // After a failure its connection may still hold half an answer.
    if (response && response->body) {
        const std::scoped_lock lock{mutex_};
        idle_.push_back(std::move(session));
    }
    return response;
}

// The session returned last goes out first, as its connection is the likeliest to be open still.
// With none idle a new one is made, so requests that run at once don't wait for each other.
std::unique_ptr<Client::Session> Client::take_session() const
{
    const std::scoped_lock lock{mutex_};
    if (idle_.empty())
        return std::make_unique<Session>(trust_);
    auto session = std::move(idle_.back());
    idle_.pop_back();
    return session;
}

} // namespace keldora::http
