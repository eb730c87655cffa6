/*
 * Keeps a table from command names to handlers that answer as JSON text, and runs calls through
 * it. Handlers that answer as a tree or need a thread are wrapped until they fit the table.
 * Exceptions become error replies, both in the caller's thread and in a task. The table has no
 * lock, so adding must not overlap with calls.
 */
#include "app/commands/commands.hpp"

#include "base/log.hpp"

#include <stdexcept>

namespace keldora::app {
namespace {

/// A bug in one command must neither end the application nor leave its page waiting.
template <class Reply>
void guarded(std::string_view name, const Reply& reply, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& bug) {
        base::log_line(name, bug.what());
        reply(fail("Something went wrong."));
    }
}

} // namespace

void Commands::add_handler(const char* name, Handler handler)
{
    add_writing_handler(name, [handler = std::move(handler)](const Json& arguments, const WrittenReply& reply) {
        // The answer may come after the call has returned, from a task.
        handler(arguments, [reply](const Answer& answer) {
            reply(answer ? WrittenAnswer{json::write(*answer)} : WrittenAnswer{tl::unexpect, answer.error()});
        });
    });
}

void Commands::add_writing_handler(const char* name, WritingHandler handler)
{
    // A name already taken keeps its first handler, and the mistake ends in an exception at
    // registration.
    if (!handlers_.emplace(name, std::move(handler)).second)
        throw std::logic_error{fmt::format("There are two commands called {}", name)};
}

void Commands::add_in_task(const char* name, std::function<Answer(const Json&, const std::stop_token&)> body)
{
    add_handler(name, [this, name, body = std::move(body)](const Json& arguments, const Reply& reply) {
        // Everything is copied into the task, which may outlive the call. By then the guard in
        // `call_written` has been left, so the task needs its own.
        const bool started = tasks_.start(
            name, [=](const std::stop_token& stop) { guarded(name, reply, [&] { reply(body(arguments, stop)); }); });
        if (!started)
            reply(fail("Keldora is quitting."));
    });
}

void Commands::call(std::string_view name, const Json& arguments, const Reply& reply) const
{
    call_written(name, arguments, [reply](const WrittenAnswer& answer) {
        reply(answer ? json::parse(*answer) : Answer{tl::unexpect, answer.error()});
    });
}

void Commands::call_written(std::string_view name, const Json& arguments, const WrittenReply& reply) const
{
    if (const auto found = handlers_.find(name); found != handlers_.end())
        guarded(name, reply, [&] { found->second(arguments, reply); });
    else
        reply(fail("Command {} not found", name));
}

Result<> Commands::unreadable(std::string_view name, const Json& arguments, std::string_view key,
                              std::string_view reason)
{
    const auto refuse = [&](std::string_view why) {
        return fail("invalid args `{}` for command `{}`: {}", key, name, why);
    };
    // Null passes this test and is reported as a missing key; an array or a string is refused
    // here.
    if (!arguments.is_object() && !arguments.is_null())
        return refuse(
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name, key));
    if (!arguments.contains(key))
        return refuse(fmt::format("command {} missing required key {}", name, key));
    return refuse(reason);
}

void Commands::expect_keys(std::string_view name, const Keys& keys, std::size_t count)
{
    // `run` steps through the keys once per parameter without looking for their end, so a
    // shortfall must be caught here.
    if (keys.size() != count)
        throw std::logic_error{fmt::format("The command {} needs a key for each of its parameters", name)};
}

} // namespace keldora::app
