/*
 * Talks to the helper in lines of JSON, one request and one answer at a time. `start` launches the
 * child, `ask` writes a numbered request and reads until the answer with that number arrives, and
 * the destructor sees the child off. Errors fall into two kinds that callers act on: trouble with
 * the process or its pipes is `lost`, while an unusable or negative answer is `refused`.
 */
#include "app/helper/helper_process.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

namespace keldora::app {
namespace {

using enum HelperError::Kind;

constexpr std::chrono::seconds time_to_leave{2};
constexpr std::size_t longest_answer = 4 << 20;

HelperError loss(const process::Error& error)
{
    switch (error.kind) {
    case process::Error::Kind::timed_out: return {lost, "The helper took too long"};
    case process::Error::Kind::ended: return {lost, "The helper stopped early"};
    default: return {lost, error.message};
    }
}

HelperResult<Json> outcome_of(Json answer)
{
    // Only a literal true counts. A missing `ok` is a refusal too.
    if (json::member(answer, "ok") == true)
        return answer;
    return fail(HelperError{refused, json::field<std::string>(answer, "error").value_or("The helper failed")});
}

} // namespace

HelperResult<HelperProcess> HelperProcess::start(const std::filesystem::path& path, std::stop_token stop)
{
    auto child = process::Child::start({path});
    if (!child)
        return fail(HelperError{lost, "The helper didn't start: " + child.error().message});
    return HelperProcess{std::move(*child), std::move(stop)};
}

// A moved-from optional still holds a value, so it has to be emptied here. Otherwise the old
// object's destructor would try to finish a child it no longer has.
HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : child_{std::exchange(other.child_, std::nullopt)}, stop_{std::move(other.stop_)}, last_id_{other.last_id_}
{}

HelperProcess::~HelperProcess()
{
    if (child_)
        std::move(*child_).finish(time_to_leave, stop_);
}

HelperResult<Json> HelperProcess::ask(Json request, Duration limit)
{
    // Only a helper that was moved away from has no child left to ask.
    if (!child_)
        return fail(HelperError{lost, "The helper has stopped"});
    auto& child = *child_;
    request["id"] = ++last_id_;
    // One deadline covers the writing and all the reading, so a helper that keeps sending noise
    // can't stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    TRY(child.write_line(json::write(json::sorted(std::move(request))), deadline, stop_).map_error(loss));

    // Other lines are noise, or late answers to requests that were given up.
    for (;;) {
        const auto line = TRY(child.read_line(deadline, stop_, longest_answer).map_error(loss));
        if (!text::is_valid_utf8(line))
            return fail(HelperError{refused, "The helper's answer isn't valid UTF-8"});
        // With `last_id_` at 3, a line that isn't JSON or that carries id 2 is passed over, and
        // the reading goes on.
        if (auto answer = json::parse(line); answer && json::field<std::int64_t>(*answer, "id") == last_id_)
            return outcome_of(std::move(*answer));
    }
}

namespace platform {

std::optional<std::filesystem::path> helper_path(const std::filesystem::path& program)
{
    auto path = program.parent_path() / "keldora-helper";
    if (!path.is_absolute() || !files::is_file(path))
        return std::nullopt;
    return path;
}

HelperResult<Json> ask_helper_once(const std::filesystem::path& path, const Json& request, Duration limit,
                                   const std::stop_token& stop)
{
    auto helper = TRY(HelperProcess::start(path, stop));
    // The helper is destroyed on the way out, so the call can outlast `limit` by the time the
    // child is given to leave.
    return helper.ask(request, limit);
}

} // namespace platform
} // namespace keldora::app
