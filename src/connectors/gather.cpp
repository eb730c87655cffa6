/*
 * Sends a request with a bearer token, repeats it while the failure may pass, and turns the last
 * answer into a body, an empty result or an error worded for the user. get_text runs the loop,
 * pause_after decides after each try whether another follows, and conclude translates the answer
 * that ended it. The state of the retries lives in local variables, so calls on several threads do
 * not disturb each other's count.
 */
#include "connectors/gather.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora::gather {
namespace {

using namespace std::chrono_literals;

// The pauses triple: 600 ms, 1.8 s, 5.4 s. Four tries have at most three pauses between them.
constexpr Duration first_delay = 600ms;
constexpr int delay_growth = 3;
constexpr std::uint64_t longest_pause_seconds = 30;
constexpr int tries_without_answer = 3;
constexpr int tries_when_busy = 4;

/// Whether the body of a 403 says "too many requests" and not "no access".
bool is_rate_limited(std::string_view body)
{
    constexpr std::string_view markers[] = {"rateLimitExceeded", "userRateLimitExceeded", "RATE_LIMIT_EXCEEDED"};
    return std::ranges::any_of(markers, [&](std::string_view marker) { return text::contains(body, marker); });
}

// A 403 can mean a spent quota or refused access. Only the first is worth another try, so this is
// asked before the status is looked at by itself.
bool is_over_quota(const http::Response& response)
{
    return response.status == 403 && is_rate_limited(response.body.value_or(""));
}

std::optional<Duration> retry_after(const http::Response& response)
{
    const auto header = response.headers.find("retry-after");
    if (header == response.headers.end())
        return std::nullopt;
    const std::string_view value = header->second;
    // A value that is no number, such as the date that HTTP also allows here, gives none, and
    // pause_after falls back on its own delay.
    const auto seconds = text::parse_number<std::uint64_t>(value.substr(value.starts_with('+') ? 1 : 0));
    if (!seconds)
        return std::nullopt;
    // Capped before the conversion: 120 becomes 30 seconds, and a huge number cannot overflow the
    // signed count.
    return std::chrono::seconds{std::min(*seconds, longest_pause_seconds)};
}

/// How long to wait before another try. None when this answer is the last.
std::optional<Duration> pause_after(const Result<http::Response>& answer, int tries, Duration delay)
{
    // One count covers both kinds of failure: after two tries without an answer, a 503 on the
    // third still gets a fourth, while a third without an answer is the last.
    if (tries >= (answer ? tries_when_busy : tries_without_answer))
        return std::nullopt;
    if (!answer || is_over_quota(*answer))
        return delay;
    if (answer->status == 429 || answer->is_server_error())
        return retry_after(*answer).value_or(delay);
    return std::nullopt;
}

} // namespace

connectors::SourceError sign_in_again(std::string_view name)
{
    return connectors::SourceError::needs_access(fmt::format("Sign in to {} again.", name));
}

connectors::SourceResult<Client::Body> Client::get_text(const std::string& url, const std::string& token,
                                                        const std::stop_token& stop, const http::Headers& headers) const
{
    http::Request request{.url = url, .headers = headers, .body_limit = largest_};
    request.headers["Authorization"] = "Bearer " + token;

    auto delay = first_delay;
    for (int tries = 1;; ++tries, delay *= delay_growth) {
        auto answer = http_.send(request, stop);
        const auto pause = pause_after(answer, tries, delay);
        // A stop wins even over an answer that has just arrived, and a pause cut short counts as a
        // stop.
        if (stop.stop_requested() || (pause && !clock_.sleep_for(*pause, stop)))
            return fail(connectors::stopped_error());
        if (!pause)
            return conclude(std::move(answer));
    }
}

connectors::SourceResult<Client::Body> Client::conclude(Result<http::Response> answer) const
{
    // The tries are used up here. A spent quota has to be caught before the switch, where its 403
    // would tell the user to connect again.
    if (!answer || is_over_quota(*answer))
        return fail(connectors::SourceError::unreachable(name_));
    // Tested before the body, so that an oversized answer is not reported as an unreadable one.
    if (answer->is_success() && answer->too_large)
        return fail(too_large());
    if (answer->is_success())
        return answer->body ? connectors::SourceResult<Body>{std::move(*answer->body)} : fail(unreadable());

    switch (answer->status) {
    case 401: return fail(sign_in_again(name_));
    case 403:
        return fail(connectors::SourceError::needs_access(
            name_ + " refused access. Connect it again and allow reading email."));
    // A missing resource is a success without a body; what that means is left to the caller.
    case 404:
    case 410: return Body{};
    default:
        return fail(
            connectors::SourceError::failed(fmt::format("{} answered with an error ({}).", name_, answer->status)));
    }
}

// Built from the name alone, as too_large is, so that a caller can recognise the failure by
// comparing errors. Details that vary from call to call would break that comparison.
connectors::SourceError Client::unreadable() const
{
    return connectors::SourceError::failed(name_ + " sent something Keldora couldn't read.");
}

connectors::SourceError Client::too_large() const
{
    return connectors::SourceError::failed(name_ + " sent more at once than Keldora reads.");
}

} // namespace keldora::gather
