/*
 * Calls commands as a page does and checks the answers, the errors and the states that come back.
 * `call` waits for a result by way of the fixture, while `post` takes the raw text of a message
 * and returns the scripts meant for the page. The last tests follow the version of the state: what
 * a page is sent depends on the version it says it has, and the states must arrive in the order in
 * which they came to be.
 */
#include "app/app_fixture.hpp"
#include "app/commands/channel.hpp"

#include <thread>

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// A draft that the engine would store, but for the one key: changed, or left out when there is no value.
Json draft_with(const std::string& key, const std::optional<Json>& value)
{
    Json draft{{"service", "Figma"}, {"ends_on", "2026-12-24"},
               {"currency", "EUR"},  {"billing_period", "monthly"},
               {"source", ""},       {"notes", ""}};
    // A JSON null is a value too: `nullptr` puts null under the key, while `std::nullopt` takes
    // the key out.
    if (value)
        draft[key] = *value;
    else
        draft.erase(key);
    return draft;
}

class Dispatch : public AppTest {
protected:
    // Fit for commands that answer before `receive` returns: the callback holds the local
    // `scripts` by reference, so a task that answered later would find it gone.
    std::vector<std::string> post(std::string_view message)
    {
        Record<std::string> scripts;
        app::channel::receive(app().commands, message, [&](std::string script) { scripts.add(std::move(script)); });
        return scripts.take();
    }
};

TEST_F(Dispatch, RefusesWhatItCannotReadAndRunsNothing)
{
    const auto id = add_trial("Figma", "2026-12-24");
    // Drops the state sent for the new trial, so that the check at the end sees just what the
    // refused calls sent.
    states.take();

    // Names must match to the letter, and numbers aren't converted: neither "1" nor 1.0 is an id.
    // Where both arguments of `set_status` are wrong, the error names `id`. The texts are
    // beginnings, as the comparison is by `StartsWith`.
    const std::tuple<const char*, Json, const char*> cases[] = {
        {"Snapshot", Json::object(), "Command Snapshot not found"},
        {"snapshots", Json::object(), "Command snapshots not found"},
        {"ready", Json::object(),
         "invalid args `painted` for command `ready`: command ready missing required key painted"},
        {"delete_trial", {{"id", "1"}}, "invalid args `id` for command `delete_trial`: invalid type"},
        {"delete_trial", {{"id", 1.0}}, "invalid args `id` for command `delete_trial`: invalid type"},
        {"delete_trial", Json::array({1}),
         "invalid args `id` for command `delete_trial`: command delete_trial expected a value for key id but"},
        {"open_cancel", {{"id", nullptr}}, "invalid args `id` for command `open_cancel`: invalid type"},
        {"set_status", {{"id", id}, {"status", "gone"}}, "invalid args `status` for command `set_status`: unknown"},
        {"set_status", {{"status", "gone"}}, "invalid args `id` for command `set_status`"},
        {"save_trial", {{"draft", {{"service", "X"}}}}, "invalid args `draft` for command `save_trial`: missing field"},
        {"save_settings", {{"settings", {{"first_warning_days", 256}}}}, "invalid args `settings` for command"},
    };
    for (const auto& [command, arguments, error] : cases)
        EXPECT_THAT(error_of(call(command, arguments)), StartsWith(error));

    EXPECT_THAT(states.take(), IsEmpty());
    EXPECT_EQ(must(app().engine.trial(id)).status, Status::active);
}

TEST_F(Dispatch, ADraftOfTheWrongFormNeverReachesTheEngine)
{
    // Each case spoils one key of a draft that is otherwise good: left out, null, of the wrong
    // type, out of range, or a day that doesn't exist. A price is in whole minor units, so 9.99 is
    // refused where 999 would do.
    const std::pair<const char*, std::optional<Json>> cases[] = {
        {"notes", std::nullopt},   {"notes", nullptr},          {"currency", 978},
        {"warn_days", 256},        {"kind", "Trial"},           {"id", "1"},
        {"ends_on", "2026-02-30"}, {"billing_period", "daily"}, {"price_minor", 9.99},
    };
    for (const auto& [key, value] : cases)
        EXPECT_THAT(error_of(call("save_trial", {{"draft", draft_with(key, value)}})),
                    StartsWith("invalid args `draft` for command `save_trial`: "))
            << key << " " << json::write(value.value_or("left out"));
    EXPECT_THAT(must(app().engine.trials()).trials, IsEmpty());

    // The counterpart of the 256 above: 255 is still taken. It also shows that the draft behind
    // the cases can be stored, so each was refused for its own key.
    EXPECT_TRUE(call("save_trial", {{"draft", draft_with("warn_days", 255)}}));
}

TEST_F(Dispatch, ATaskRunsBesideTheCallerAndIsStoppedAtExit)
{
    Record<std::string> answers;
    app().commands.add_task("wait", {}, [](std::stop_token stop) -> Result<> {
        // Nobody gives this signal, so the wait ends when the token is stopped.
        base::Signal{}.wait(std::move(stop));
        return fail("stopped");
    });
    app().commands.call("wait", {}, [&](const Result<Json>& answer) { answers.add(error_of(answer)); });
    // Answered while the task still waits, which shows that the task doesn't hold up its caller.
    EXPECT_TRUE(call("snapshot"));
    EXPECT_THAT(answers.take(), IsEmpty());

    application->stop();
    // The answer is there as soon as `stop` returns, so `stop` has to wait until its tasks have
    // answered.
    EXPECT_THAT(answers.take(), ElementsAre("stopped"));
    // A call after the end must be refused with an answer, as `call` would otherwise wait for one
    // for ever.
    EXPECT_EQ(error_of(call("wait")), "Keldora is quitting.");
}

TEST_F(Dispatch, ABugInABodyStillAnswers)
{
    // One body runs as a plain command and the other as a task, so an exception has to be caught
    // on both ways. The page gets a general sentence, not the exception's own text.
    app().commands.add("inline_bug", {}, [] { throw std::logic_error{"bug"}; });
    app().commands.add_task("task_bug", {}, [](std::stop_token) { throw std::logic_error{"bug"}; });

    EXPECT_EQ(error_of(call("inline_bug")), "Something went wrong.");
    EXPECT_EQ(error_of(call("task_bug")), "Something went wrong.");
}

TEST_F(Dispatch, EveryCallWithAnIdIsAnsweredOverTheChannel)
{
    EXPECT_THAT(post(R"({"id":7,"command":"suggest","args":{"text":"netfl"}})"),
                ElementsAre(R"(window.__KELDORA_RECEIVE__({"id":7,"result":["Netflix"]});)"));
    EXPECT_THAT(post(R"({"id":8,"command":"ready","args":{"painted":true}})"),
                ElementsAre(HasSubstr(R"({"id":8,"result":null})")));
    EXPECT_THAT(post(R"({"id":9,"command":"snooze","args":{"id":1}})"),
                ElementsAre(HasSubstr(R"({"id":9,"error":"That trial doesn't exist any more."})")));
    // The raw string passes the escape on to the parser. It is the first half of a surrogate pair
    // without the second, so it stands for no character. The error still carries id 10, so that
    // the page can tell which call failed.
    EXPECT_THAT(post(R"({"id":10,"command":"suggest","args":{"text":"\ud83d"}})"),
                ElementsAre(HasSubstr(R"({"id":10,"error":"Keldora couldn't read that: )")));
    EXPECT_THAT(post(R"({"id":11,"command":"save_trial","args":{"draft":{"notes":"","notes":""}}})"),
                ElementsAre(HasSubstr(R"({"id":11,"error":"Keldora couldn't read that: duplicate field `notes`)")));
    // Without an id there is no call to answer.
    EXPECT_THAT(post("hello"), IsEmpty());
}

TEST_F(Dispatch, NoScriptHoldsAnAngleBracketFromMail)
{
    add_trial("</script><b>", "2026-12-24");
    const auto state = must(app().engine.ui_state());

    const std::string_view opening = "window.__KELDORA_FIRST__ = ";
    const std::string_view closing = "; window.__KELDORA_FIRST_VERSION__ = 3;";
    const auto first = app::channel::first_state_script(state, 3);
    ASSERT_THAT(first, StartsWith(std::string{opening}));
    ASSERT_THAT(first, EndsWith(std::string{closing}));
    // In a page, "</script>" would end the script element even inside a string, so no "<" may be
    // left. The parse that follows shows that the character was escaped and not lost.
    EXPECT_THAT(first, Not(HasSubstr("<")));
    EXPECT_EQ(must(json::parse(first.substr(opening.size(), first.size() - opening.size() - closing.size()))),
              Json(state));
    const std::string_view receive = "window.__KELDORA_RECEIVE__(";
    const auto event = app::channel::event_script("changed", state);
    ASSERT_THAT(event, StartsWith(std::string{receive}));
    EXPECT_THAT(event, Not(HasSubstr("<")));
    // Cuts off the beginning and the two closing characters, `);`, which leaves the JSON alone.
    EXPECT_EQ(must(json::parse(event.substr(receive.size(), event.size() - receive.size() - 2))),
              (Json{{"event", "changed"}, {"payload", state}}));
}

TEST_F(Dispatch, APageWithTheLastStateIsToldSoAndAnyOtherIsSentTheState)
{
    add_trial("Figma", "2026-12-24");
    const Json version = must(call("snapshot")).at("version");
    EXPECT_EQ(must(call("snapshot", {{"since", version}})), (Json{{"version", version}, {"same", true}}));

    add_trial("Canva", "2026-12-24");
    // Since the second trial, neither of these names the latest state, so both are answered with a
    // newer version and both trials.
    for (const Json& since : {Json{}, Json{"1"}}) {
        const auto state = must(call("snapshot", {{"since", since}}));
        EXPECT_GT(state.at("version"), version) << since;
        EXPECT_EQ(state.at("trials").size(), 2) << since;
    }
}

TEST_F(Dispatch, APageThatMissedOnlyTheLastChangeIsSentThatChange)
{
    add_trial("Figma", "2026-12-24");
    const auto version = must(call("snapshot")).at("version").get<std::int64_t>();
    // Its change is sent to the pages, and this one, as a page whose document is not there yet, doesn't hear it.
    add_trial("Canva", "2026-12-24");

    // With the page at version v and the latest at v + 1, the answer holds just the step between
    // them: Canva is in it, and Figma, which the page has, is not.
    const auto change = must(call("snapshot", {{"since", version}}));
    EXPECT_EQ(change.at("since"), version);
    EXPECT_EQ(change.at("version"), version + 1);
    EXPECT_FALSE(change.contains("trials"));
    ASSERT_EQ(change["entries"]["trials"]["put"].size(), 1);
    EXPECT_EQ(change["entries"]["trials"]["put"][0]["service"], "Canva");

    // One that missed more, or has none, takes the whole state.
    for (const Json& since : {Json{version - 1}, Json{}}) {
        const auto state = must(call("snapshot", {{"since", since}}));
        // `since` marks an answer as a change, so a whole state must come without it.
        EXPECT_FALSE(state.contains("since")) << since;
        EXPECT_EQ(state.at("trials").size(), 2) << since;
    }
}

TEST_F(Dispatch, NoStateOvertakesANewerOne)
{
    constexpr int writers = 4;
    constexpr int trials_each = 15;
    {
        // The threads are joined at the end of this block, so all trials are saved and their
        // states recorded before the counting starts.
        std::vector<std::jthread> threads;
        threads.reserve(writers);
        for (int writer = 0; writer < writers; ++writer)
            threads.emplace_back([this] {
                for (int trial = 0; trial < trials_each; ++trial) {
                    add_trial("Figma", "2026-12-24");
                    // `states` thus gets the answers to these calls as well as the states sent
                    // after each change, from four threads at once.
                    app().commands.call("snapshot", {}, [this](const Result<Json>& state) { states.add(*state); });
                }
            });
    }

    std::vector<std::size_t> counts;
    // Trials are added and not removed here, so the number in a state tells its age. Equal
    // neighbours are fine, but a smaller number after a larger one means that an old state came
    // late. The last must hold all 4 × 15 = 60.
    for (const auto& state : states.take())
        counts.push_back(state["trials"].size());
    EXPECT_TRUE(std::ranges::is_sorted(counts));
    EXPECT_EQ(counts.back(), writers * trials_each);
}

} // namespace
} // namespace keldora::test
