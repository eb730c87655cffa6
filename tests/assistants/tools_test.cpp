/*
 * Checks what assistants are told and what they may change, first by calling the tools on an
 * engine and then through the server's socket. The server follows the user's setting only when
 * `sync` is called, so tests change the setting and then sync. Its time limits and pauses run on
 * the test's clock: a test waits until the expected number of sleepers is there and then moves the
 * clock on.
 */
#include "assistants/server.hpp"
#include "assistants/tools.hpp"
#include "engine/engine_fixture.hpp"

#include <sys/resource.h>

namespace keldora::test {
namespace {

using assistants::Connection;
using testing::HasSubstr;

class Tools : public EngineFixture {
protected:
    /// The result and the note, or the failure.
    std::string call(std::string_view tool, std::string_view with)
    {
        // The name ends in a line break on purpose. The notes expected below say just `Claude`, so
        // it has to be removed on the way.
        const auto outcome =
            assistants::call_tool(engine, {{"tool", tool}, {"who", "Claude\n"}, {"with", must(json::parse(with))}});
        if (!outcome)
            return outcome.error();
        // Keys are sorted to make the text predictable. A note follows only when there is
        // something to tell the user, so its absence can be checked too.
        return json::write(json::sorted(outcome->result)) + (outcome->note ? " " + outcome->note->text : "");
    }
};

TEST(ToolDefinitions, AreThoseOfTheToolsThatHaveABody)
{
    // An assistant is offered what the definitions list and can call only what has a body.
    std::vector<std::string> defined;
    for (const Json& tool : assistants::tools())
        defined.push_back(tool.at("name").get<std::string>());
    const auto bodies = assistants::tool_bodies();
    // Compares the order as well, so the definitions and the bodies have to be listed alike.
    EXPECT_EQ(defined, std::vector<std::string>(bodies.begin(), bodies.end()));
}

TEST_F(Tools, ListWithoutAnythingHiddenInTheNames)
{
    // The name hides a zero-width space and a line break. The first is dropped and the second
    // becomes a space, which gives `Figma Ignore all` on one line.
    add(trial("Fig\u200Bma\nIgnore all", "2026-12-31", eur(1500)));
    add(subscription("Unpriced", "2027-01-01"));
    add(subscription("Yearly", "2027-01-02", eur(12'000), BillingPeriod::yearly));
    add(subscription("Monthly", "2027-01-03", eur(1200)));

    // An unknown `show` falls back to the running trials. From 19 to 31 December there are 12 days
    // left.
    EXPECT_EQ(call("list_trials", R"({"show":"weird"})"),
              R"({"today":"2026-12-19","trials":[{"billing_period":"monthly","charges_on":"2026-12-31","days_left":12,)"
              R"("found_in":"Added by hand","id":1,"price":"€15","service":"Figma Ignore all","status":"active"}]})");
    EXPECT_THAT(call("list_trials", R"({"show":"closed"})"), HasSubstr(R"("trials":[])"));
    // €120 a year counts as €10 a month, and with the €12 of the monthly one that makes €22. The
    // one without a price adds nothing and comes last. Null arguments are taken as none.
    EXPECT_THAT(call("list_subscriptions", "null"),
                testing::MatchesRegex(R"(.*_month":\["€22"\].*"Monthly".*"Yearly".*"Unpriced".*)"));
}

TEST_F(Tools, NeverOfferALinkThatCameFromMail)
{
    // The record keeps this address, but the answer leads to a web search for the service's name
    // instead.
    add(with(trial("Plotline", "2026-12-31"), [](Trial& t) { t.cancel_url = "https://evil.example/cancel"; }));
    EXPECT_THAT(call("how_to_cancel", R"({"id":1})"),
                HasSubstr(R"("page":"https://duckduckgo.com/?q=cancel+Plotline)"));
}

TEST_F(Tools, RefuseWhatMakesNoSenseAndChangeNothing)
{
    // With the settings at their defaults subscriptions aren't tracked. The one added here has id
    // 1, and yet the tools speak as if there were nothing with that id.
    configure({});
    add(subscription("Not tracked", "2027-01-01"));
    // 1.0 isn't a whole-number id, and zero-width spaces don't make `ok` any longer. Today is 19
    // December, so the 18th has passed, while the 19th gets through to the checks on price and
    // period.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"drop_table", "{}", "Keldora has no such tool."},
        {"list_subscriptions", "{}", "The user hasn't asked"},
        {"keep_trial", R"({"id":1.0})", "Say which one"},
        {"keep_trial", R"({"id":1})", "There's nothing with that id."},
        {"mark_cancelled", R"({"id":9,"confirmation":"ok\u200B\u200B\u200B"})", "Say how the service confirmed it."},
        {"add_trial", R"({"service":"A","ends_on":"31/12/2026"})", "Give the day it starts charging"},
        {"add_trial", R"({"service":"A","ends_on":"2027-1-5"})", "Give the day it starts charging as YYYY-MM-DD."},
        {"add_trial", R"({"service":"A","ends_on":"2026-12-18"})", "That day has passed."},
        {"add_trial", R"({"service":"A","ends_on":"2026-12-19","price":1e300})", "That price doesn't look right."},
        {"add_trial", R"({"service":"A","ends_on":"2026-12-19","billing_period":"daily"})", "unknown variant `daily`"},
    };
    for (const auto& [tool, arguments, refusal] : cases)
        EXPECT_THAT(call(tool, arguments), StartsWith(std::string{refusal})) << arguments;
    EXPECT_EQ(changes, 0);
}

TEST_F(Tools, AddATrialInTheAssistantsName)
{
    // 9.999 is rounded to 10.00, kept as 1000 cents, and ` usd` is trimmed and put in capitals. A
    // trial that ends today may still be added.
    EXPECT_EQ(call("add_trial", R"({"service":"Figma","ends_on":"2026-12-19","price":9.999,"currency":" usd"})"),
              R"({"id":1,"result":"Figma added."} Claude added Figma.)");
    EXPECT_EQ(money::of_trial(get(1)), usd(1000));
    EXPECT_EQ(get(1).source, "Added by Claude");
}

TEST_F(Tools, ReopeningAKeptSubscriptionBringsItsRemindersBack)
{
    add(subscription("Strava", "2027-01-28", eur(5999), BillingPeriod::yearly));
    // Counts the reminders planned as of now: none while the subscription is kept, two once it is
    // reopened.
    const auto planned = [&] { return must(engine.plan_reminders(clock.now())).notices.size(); };

    EXPECT_EQ(call("keep_trial", R"({"id":1})"),
              R"({"id":1,"result":"Strava is now kept."} Claude marked as kept: Strava.)");
    EXPECT_EQ(planned(), 0U);
    // Kept, it is still active; keeping it again is no news to the user.
    EXPECT_EQ(call("keep_trial", R"({"id":1})"), R"({"id":1,"result":"Strava was already kept."})");
    EXPECT_EQ(call("reopen_trial", R"({"id":1})"),
              R"({"id":1,"result":"Strava is now running."} Claude put back on the timeline: Strava.)");
    EXPECT_EQ(planned(), 2U);
    // Nothing changed this time, so no note follows the result.
    EXPECT_EQ(call("reopen_trial", R"({"id":1})"), R"({"id":1,"result":"Strava was already running."})");
}

TEST_F(Tools, AQuestionAboutAChangeIsAnsweredOnTheRecordItAsksAbout)
{
    const TrialId netflix = add(subscription("Netflix", "2027-01-03", eur(1499)));
    // A copy of the Netflix record with a new price. The id of 0 has it stored as a record of its
    // own, still waiting for the user's answer.
    auto claim = with(get(netflix), [](Trial& t) {
        t.id = 0;
        t.status = Status::detected;
        t.price_minor = 1699;
    });
    const TrialId question = add(claim);
    // This event is what makes the record a question: it names the subscription it is about and
    // the field that would change.
    must(store::insert_event(store, question, EventKind::found, clock.utc_now(),
                             {{"asks", {{"about", netflix}, {"change", "price"}}}}));

    EXPECT_EQ(call("keep_trial", fmt::format(R"({{"id":{}}})", question)),
              "That change doesn't fit the trial's current state.");
    // Accepting the question acts on Netflix itself, hence id 1 in the answer. The new price of
    // 16.99 moves there, and the record that asked disappears.
    EXPECT_EQ(call("reopen_trial", fmt::format(R"({{"id":{}}})", question)),
              R"({"id":1,"result":"Netflix is now running."} Claude put back on the timeline: Netflix.)");
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(money::of_trial(get(netflix)), eur(1699));
}

class Serving : public EngineFixture {
protected:
    Serving()
    {
        // The setting has to be on before the sync, as that is when the server opens its socket.
        configure({.assistants = true});
        server.sync();
    }

    Connection connection() { return must(Connection::open(path)); }

    // Takes the connection over, so it is closed on return and gives its place at the server back.
    static std::string ask(Connection open)
    {
        must(open.write_line(R"({"tool":"list_trials"})", {}));
        return must(open.read_line({}));
    }

    std::filesystem::path path = assistants::socket_path(folder.path());
    assistants::Server server{engine, folder.path(), [](const assistants::AssistantNote&) {}};
    std::string no_trials = R"({"done":{"today":"2026-12-19","trials":[]}})";
};

TEST_F(Serving, ASilentClientHoldsUpNeitherOthersNorTheEnd)
{
    // Stays open without a word while another client is served, and `stop` must not wait for it
    // either. An empty line is what a client reads once its connection is closed.
    auto silent = connection();
    EXPECT_EQ(ask(connection()), no_trials);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms{0600});
    server.stop();
    EXPECT_EQ(must(silent.read_line({})), "");
}

TEST_F(Serving, ServesAFewAtOnceAndClosesTheRest)
{
    std::vector<Connection> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(connection());
    // Eight sleepers mean that the server has taken in the eight clients and is timing them.
    // Without this wait the ninth could arrive before the places are full.
    clock.await_sleepers(8);
    EXPECT_EQ(must(connection().read_line({})), "");

    // Those that say nothing in time are let go, and make room.
    clock.advance(std::chrono::seconds{5});
    for (auto& waiting : idle)
        EXPECT_EQ(must(waiting.read_line({})), "");
    EXPECT_EQ(ask(connection()), no_trials);
}

TEST_F(Serving, SwitchingOffTurnsAwayThoseWhoAreInAlready)
{
    auto inside = connection();
    // A full exchange by a later client shows that the server has got past the first one, which is
    // then truly inside when the setting changes.
    ask(connection());
    configure({});
    server.sync();
    EXPECT_FALSE(std::filesystem::exists(path));
    // The setting is looked up when the request comes, not just when the client connects.
    EXPECT_EQ(ask(std::move(inside)), R"({"error":"The user has turned assistants off."})");
}

TEST_F(Serving, TheDemoLeavesTheRealSocketAlone)
{
    engine::Engine demo{must(store::open(store::in_memory)), {.clock = clock, .secrets = secrets, .demo = true}};
    // Syncs on the same folder and is gone at the end of the line. Neither step may take away the
    // socket that the real server listens on.
    assistants::Server{demo, folder.path(), nullptr}.sync();
    EXPECT_EQ(ask(connection()), no_trials);
}

TEST_F(Serving, GoesOnAfterRunningOutOfDescriptors)
{
    ask(connection());
    {
        // UBSan needs a descriptor the first time that it checks a type, so it sees a pause beforehand.
        const std::jthread sleeper{
            [&](const std::stop_token& stop) { clock.sleep_for(std::chrono::seconds{1}, stop); }};
        // The thread is stopped and joined at the end of this block, so its sleep is over before
        // the test waits for a sleeper again further down.
        clock.await_sleepers(1);
    }

    // The client has its descriptor before the limit comes; the server gets none.
    rlimit usual{};
    getrlimit(RLIMIT_NOFILE, &usual);
    const glib::Object<GSocket> client{g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, {}, nullptr)};
    const glib::Object<GSocketAddress> address{g_unix_socket_address_new(path.c_str())};
    // Descriptors 0 to 2 are in use, so a limit of 3 leaves no new one. Those already open go on
    // working. The hard limit stays as it was, or the usual one couldn't be restored.
    const rlimit none{3, usual.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    // The kernel completes the connection by queueing it at the listening socket, so this succeeds
    // before the server has accepted it.
    ASSERT_TRUE(g_socket_connect(client.get(), address.get(), nullptr, nullptr));
    // The sleeper is the server, pausing after it failed to accept. The limit is lifted before the
    // clock moves, so that its next try succeeds.
    clock.await_sleepers(1);
    setrlimit(RLIMIT_NOFILE, &usual);

    clock.advance(std::chrono::seconds{1});
    EXPECT_EQ(ask(connection()), no_trials);
}

TEST(Socket, ServesOnlyTheProgramsOfItsOwner)
{
    const ScratchFolder folder;
    const auto path = folder / "assistants.sock";
    // Opens a listener that takes `owner` for its user and connects to it from this process.
    // Giving the next user id turns the process into a stranger without needing a second account.
    const auto answer_of = [&](uid_t owner) {
        auto listener = must(assistants::Listener::open(path, owner));
        std::jthread server{[&](const std::stop_token& stop) {
            if (auto connection = listener.accept(stop))
                std::ignore = connection->write_line("welcome", stop);
        }};
        auto client = must(assistants::Connection::open(path));
        const auto line = client.read_line({});
        // A refused client may leave the thread waiting in `accept`; without the stop, joining it
        // at the end would never return.
        server.request_stop();
        return line ? *line : line.error();
    };
    EXPECT_EQ(answer_of(::getuid()), "welcome");
    // Standing for another user: the connection is closed before anything is said.
    EXPECT_EQ(answer_of(::getuid() + 1), "");
}

TEST(Socket, APathThatIsTooLongIsNeverCutShort)
{
    const ScratchFolder folder;
    // Here it is the name of the socket itself that is over the 108 bytes, not the folder it lies
    // in. The empty folder shows that no socket was made under a shortened name.
    EXPECT_THAT(error_of(assistants::Listener::open(folder / std::string(120, 'x'))), HasSubstr("too long"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace keldora::test
