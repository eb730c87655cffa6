#pragma once

#include "base/json.hpp"
#include "base/task_group.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace keldora::app {

/// The table of everything that a page can ask for. Each feature adds its own commands, with the
/// keys of their arguments:
///
///     commands.add("snooze", {"id"}, [&](TrialId id) { return engine.snooze(id); });
///     commands.add_task("offer_open", {"id"}, [&](std::stop_token stop, OfferId id) { … });
///
/// An argument is read as its parameter's type, and may be left out only where that is optional. A
/// body runs when all have been read. It gives nothing, a value, or a `Result` of either.
class Commands {
public:
    using Answer = Result<Json>;
    /// Called once for each call, on any thread.
    using Reply = std::function<void(const Answer&)>;
    using Handler = std::function<void(const Json& arguments, const Reply& reply)>;
    /// An answer as the JSON text that carries it, for one so large that a tree of it would cost more than the
    /// text: the pages' state.
    using WrittenAnswer = Result<std::string>;
    using WrittenReply = std::function<void(const WrittenAnswer&)>;
    using WritingHandler = std::function<void(const Json& arguments, const WrittenReply& reply)>;

    explicit Commands(base::TaskGroup& tasks) : tasks_{tasks} {}

    /// A command that runs on the main thread, and so must not wait for anything.
    template <class Body>
    void add(const char* name, std::initializer_list<std::string_view> keys, Body body)
    {
        add_typed(name, keys, std::function{std::move(body)});
    }

    /// A command that runs on a thread of its own. Its first parameter is a `std::stop_token`.
    template <class Body>
    void add_task(const char* name, std::initializer_list<std::string_view> keys, Body body)
    {
        add_typed_task(name, keys, std::function{std::move(body)});
    }

    /// A command that reads its arguments and replies by itself.
    void add_handler(const char* name, Handler handler);
    /// The same, for a command that writes its answer as text.
    void add_writing_handler(const char* name, WritingHandler handler);

    void call(std::string_view name, const Json& arguments, const Reply& reply) const;
    /// The same, with the answer as text, as a page takes it.
    void call_written(std::string_view name, const Json& arguments, const WrittenReply& reply) const;

private:
    using Keys = std::vector<std::string_view>;

    template <class Outcome, class... Parameters>
    void add_typed(const char* name, Keys keys, std::function<Outcome(Parameters...)> body)
    {
        expect_keys(name, keys, sizeof...(Parameters));
        add_handler(name, [=](const Json& arguments, const Reply& reply) {
            reply(run<std::decay_t<Parameters>...>(name, keys, arguments, body));
        });
    }

    template <class Outcome, class Stop, class... Parameters>
    void add_typed_task(const char* name, Keys keys, std::function<Outcome(Stop, Parameters...)> body)
    {
        expect_keys(name, keys, sizeof...(Parameters));
        add_in_task(name, [=](const Json& arguments, const std::stop_token& stop) {
            return run<std::decay_t<Parameters>...>(name, keys, arguments, std::bind_front(body, stop));
        });
    }

    template <class... Values, class Body>
    [[nodiscard]] static Answer run(std::string_view name, const Keys& keys, const Json& arguments, const Body& body)
    {
        std::tuple<Values...> values;
        Result<> reading;
        auto key = keys.begin();
        std::apply([&](auto&... value) { (void)(... && (reading = read(name, arguments, *key++, value))); }, values);
        TRY(reading);

        using Outcome = decltype(std::apply(body, std::move(values)));
        if constexpr (std::is_void_v<Outcome>)
            std::apply(body, std::move(values));
        else if constexpr (std::same_as<Outcome, Result<>>)
            TRY(std::apply(body, std::move(values)));
        else if constexpr (json::detail::is_a<Outcome, tl::expected>)
            return Answer(tl::in_place, TRY(std::apply(body, std::move(values))));
        else
            return Answer(tl::in_place, std::apply(body, std::move(values)));
        return Answer(tl::in_place);
    }

    template <class T>
    [[nodiscard]] static Result<> read(std::string_view name, const Json& arguments, std::string_view key, T& value)
    {
        if (const auto done = json::read(arguments, key, value); !done)
            return unreadable(name, arguments, key, done.error());
        return {};
    }

    [[nodiscard]] static Result<> unreadable(std::string_view name, const Json& arguments, std::string_view key,
                                             std::string_view reason);
    static void expect_keys(std::string_view name, const Keys& keys, std::size_t count);
    void add_in_task(const char* name, std::function<Answer(const Json&, const std::stop_token&)> body);

    base::TaskGroup& tasks_;
    /// Every command answers as text inside; one that answers as a tree is written when it answers.
    std::map<std::string, WritingHandler, std::less<>> handlers_;
};

} // namespace keldora::app
