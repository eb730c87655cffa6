/*
 * Tests the Spark connector against a shell script that plays Spark's command-line tool. A test
 * writes answers as files beside the script, such as "page-1" for a search or "thread-one" for a
 * thread; the script logs its arguments in "calls" and prints the matching file. In SparkTest,
 * list() and thread() prepare answers, scan() follows the cursor to the end, and calls() reads the
 * log back. The tests named SparkAnswers pass JSON straight to the parsing functions instead.
 */
#include "connectors/spark/spark.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/spark/answers.hpp"
#include "support/builders.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

/// Stands in for Spark's tool: notes its arguments, and prints the answer that the test left beside it.
constexpr auto stand_in = R"(#!/bin/sh
cd "${0%/*}" && echo "$*" >>calls
case "$*" in
thread*) cat "thread-$2" ;;
accounts*) cat accounts ;;
*Trash*) cat "trash-$7" || echo '{"error":{"message":"No such folder"}}' ;;
*) cat "page-$7" || echo '{"emails":[]}' ;;
esac
)";

constexpr auto unreachable = "Couldn't reach Spark. Keldora will try again.";
constexpr auto no_access = "Spark isn't letting Keldora read yet. In Spark, open Settings, AI Agents. Every account "
                           "there starts on Off: click the small icon beside it and choose Read.";

Json parsed(std::string_view text)
{
    return must(json::parse(text));
}

Json mail(const std::string& key, const Json& changes = Json::object())
{
    Json message{{"id", key}, {"from", "news@shop.example"}, {"subject", key}, {"date", "2026-12-18T08:00:00Z"}};
    message.update(changes);
    return message;
}

std::string complaint(std::string_view message)
{
    return json::write({{"error", {{"message", message}}}});
}

class SparkTest : public testing::Test {
protected:
    // Where a finished scan leaves the cursor on the clock's day: 2026-12-19 less three days, on
    // the first page of the search outside the trash.
    const std::string recent = R"({"start":"2026-12-16","trash":false,"page":1,"seen":[]})";
    ScratchFolder folder;
    spark::Tool tool{folder.write("tool", stand_in, 0700)};
    ManualClock clock{utc("2026-12-19 10:00")};
    spark::Spark source{tool, 1, clock};

    /// Lists the mails on a page, each with a thread of its own.
    void list(const std::string& page, const std::vector<Json>& mails) const
    {
        folder.write(page, json::write({{"emails", mails}}));
        for (const Json& message : mails)
            thread(message["id"], {message});
    }

    // Writes over the thread that list() made for the same mail, so a test with its own thread
    // calls this after list().
    void thread(const std::string& key, const Json::array_t& messages) const
    {
        folder.write("thread-" + key, json::write({{"subject", "Thread"}, {"messages", messages}}));
    }

    /// Fetches until there is no more.
    Texts scan(connectors::Cursor& cursor, Reach reach = Reach::trials)
    {
        std::vector<MailMessage> messages;
        // Starting with more set makes the first fetch happen. The caller's cursor moves along, so
        // a second scan goes on where this one ended.
        for (connectors::Batch batch{.more = true}; batch.more; cursor = batch.cursor) {
            batch = must(source.fetch(cursor, reach));
            messages.insert(messages.end(), batch.messages.begin(), batch.messages.end());
        }
        return subjects_of(messages);
    }

    [[nodiscard]] Texts calls(std::string_view command) const
    {
        const auto all = files::read(folder / "calls").value_or("");
        Texts found;
        for (const auto line : text::split(all, '\n'))
            if (line.starts_with(command))
                found.emplace_back(line);
        return found;
    }
};

TEST_F(SparkTest, WalksToThePresentInWindowsOfTwoWeeks)
{
    // A cursor with a start but none of the other fields isn't taken: the searches below begin in
    // September, not in December.
    connectors::Cursor cursor = R"({"start":"2026-12-16"})";
    scan(cursor);
    EXPECT_EQ(cursor, recent);

    const auto searches = calls("search");
    // Seven windows, each searched outside and in the trash, make 14. Windows start 14 days apart,
    // after 2026/09/19 and after 2026/10/03, but end 16 days after that date, so neighbours share
    // a day, here 2026/10/04. The seventh reaches the present and has no end.
    ASSERT_EQ(searches.size(), 14U);
    constexpr auto rest = " --order ascending --page 1 --page-size 100 ";
    EXPECT_EQ(searches[0], fmt::format("search --filter after:2026/09/19 before:2026/10/05{}--json", rest));
    EXPECT_EQ(searches[3], fmt::format("search --filter after:2026/10/03 before:2026/10/19{}--in Trash --json", rest));
    EXPECT_EQ(searches[12], fmt::format("search --filter after:2026/12/12{}--json", rest));

    EXPECT_EQ(must(source.fetch({}, Reach::subscriptions)).cursor,
              R"({"start":"2025-11-14","trash":true,"page":1,"seen":[]})");
    // This array form of a cursor is taken too. Had it been refused, the fetch would have started
    // over and given the cursor above.
    EXPECT_EQ(must(source.fetch(R"(["2026-12-05",true,2,[]])", Reach::subscriptions)).cursor, recent);
}

TEST_F(SparkTest, DeliversEachMailOnceAndForgetsItWhenNoSearchCanListIt)
{
    list("page-1", {mail("late"), mail("early", {{"date", "2026-12-15T08:00:00Z"}})});
    list("page-2", {mail("late"), mail("undated", {{"date", nullptr}})});
    list("trash-1", {mail("trashed")});
    connectors::Cursor cursor = recent;
    EXPECT_EQ(scan(cursor), (Texts{"early", "late", "trashed"}));
    EXPECT_EQ(scan(cursor), Texts{});
    // One call for each distinct mail over both scans. The undated mail is remembered as well,
    // though it is never delivered.
    EXPECT_EQ(calls("thread").size(), 4U);

    // On 2026-12-21 the start moves to 2026-12-18. The mail of 2026-12-15 is forgotten, as
    // searches no longer reach back to it; the undated one is kept under 2026-12-19, the day it
    // was read.
    clock.advance(Days{2});
    scan(cursor);
    EXPECT_EQ(cursor, R"({"start":"2026-12-18","trash":false,"page":1,)"
                      R"("seen":[["late","2026-12-18"],["undated","2026-12-19"],["trashed","2026-12-18"]]})");
}

TEST_F(SparkTest, AsksOnlyForOtherPeoplesMailAndNeverPassesAnOption)
{
    // One account is at a public mail host, one at a firm. Another sender at gmail.com is a
    // stranger, while one at firm.example is a colleague and left out.
    folder.write("accounts", R"({"accounts":[{"email":"Me@gmail.com"},"Me <me@firm.example>"]})");
    // Only the stranger passes, even with its type in capitals. The key "--delete" must not reach
    // the tool, which could take it for an option, and an empty key names no thread.
    list("page-1", {mail("mine", {{"from", "me@gmail.com"}}), mail("colleague", {{"from", "boss@firm.example"}}),
                    mail("alias", {{"account", "news@shop.example"}}), mail("draft", {{"flags", {"seen", "\\Draft"}}}),
                    mail("comment", {{"is_comment", true}}), mail("event", {{"type", "calendar"}}), mail("--delete"),
                    mail(""), mail("stranger", {{"from", "other@gmail.com"}, {"type", "EMAIL"}})});
    connectors::Cursor cursor = recent;
    EXPECT_EQ(scan(cursor), Texts{"stranger"});
    EXPECT_EQ(calls("thread"), Texts{"thread stranger --json"});
}

TEST_F(SparkTest, TakesFromAnEarlierThreadWhatItAlreadyHolds)
{
    std::vector<Json> mails;
    for (int key = 1; key <= 9; ++key)
        mails.push_back(mail(std::to_string(key)));
    list("page-1", mails);
    // This thread holds 9 without a subject, so 9 arrives as "Thread"; its own file would have
    // said "9". The unlisted mail isn't delivered, since no search named it.
    thread("1", {mail("1"), mail("2"), mail("9", {{"subject", nullptr}}), mail("unlisted")});

    connectors::Cursor cursor = recent;
    EXPECT_EQ(scan(cursor), (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "Thread"}));
    EXPECT_EQ(calls("thread").size(), 8U);
}

TEST_F(SparkTest, LosesNoMailWhenSparkQuitsInMidPage)
{
    list("page-1", {mail("one"), mail("two")});
    const std::pair<std::string, std::string> failures[] = {
        {complaint("Spark is NOT RUNNING"), unreachable}, {complaint("Disabled"), no_access}, {"", unreachable}};
    // A failure that concerns Spark and not just one mail fails the whole page, so no new cursor
    // passes over "two". The words are matched whatever their case.
    for (const auto& [answer, error] : failures) {
        folder.write("thread-two", answer);
        EXPECT_EQ(error_of(source.fetch(recent, Reach::trials)), error) << answer;
    }

    folder.write("thread-two", complaint("No such thread"));
    EXPECT_EQ(subjects_of(must(source.fetch(recent, Reach::trials)).messages), Texts{"one"});
}

TEST_F(SparkTest, ExplainsAFailedSearch)
{
    // The second text fits two explanations, and the lost connection wins. The third is cut to 160
    // characters, 159 of X and one é, which stays whole though it takes two bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"Usage: tool", unreachable},
        {complaint("No access: cannot connect"), unreachable},
        {complaint(std::string(159, 'X') + "éé"), "Spark said: " + std::string(159, 'X') + "é"},
        {R"({"emails":{}})", "Spark sent something Keldora couldn't read."},
    };
    for (const auto& [answer, error] : cases) {
        folder.write("page-1", answer);
        EXPECT_EQ(error_of(source.fetch(recent, Reach::trials)), error) << answer;
    }

    const auto error_with = [&](const spark::Tool& other) {
        return error_of(spark::Spark{other, 1, clock}.fetch({}, Reach::trials));
    };
    EXPECT_EQ(error_with({folder / "missing"}), "Spark isn't on this computer any more.");
    EXPECT_TRUE(error_with({folder / "page-1"}).starts_with("Spark couldn't be asked: "));
    // With exec the sleep takes the shell's place, so ending the tool's process leaves no sleep
    // running behind it.
    EXPECT_EQ(error_with({folder.write("slow", "#!/bin/sh\nexec sleep 999", 0700), 50ms}), unreachable);
}

TEST_F(SparkTest, CountsTheAccountsThatAreShared)
{
    folder.write("accounts", R"({"accounts":[{"access":"Off"}, {"a":[{"mail_access":"No Access"}],"access":"none"},
        {"access":{"mail_access":"off","calendar_access":"read"}}, {"Access":"off"}, "me@home.example"]})");
    EXPECT_EQ(must(spark::count_shared(tool)), 3U);

    folder.write("accounts", complaint("Enable it first"));
    EXPECT_EQ(must(spark::count_shared(tool)), 0U);
    EXPECT_EQ(must(spark::count_shared({folder / "missing"})), 0U);
    folder.write("accounts", complaint("Launch Spark"));
    EXPECT_EQ(error_of(spark::count_shared(tool)),
              "Spark doesn't answer. Open it, then press Setup CLI under Settings, AI Agents.");
}

TEST_F(SparkTest, ReadsOneMailAgain)
{
    for (const auto* const id : {"spark:", "spark:-x", "imap:1:2"})
        EXPECT_EQ(must(spark::message_by_id(tool, id)), std::nullopt) << id;
    EXPECT_EQ(calls("thread"), Texts{});

    folder.write("accounts", R"({"accounts":[{"email":"Me@Home.example"}]})");
    // The draft flag doesn't rule the mail out here, as it does in a search. The number 42 matches
    // the key in the id, the missing subject comes from the thread, 09:00 at +01:00 becomes 08:00
    // UTC, and "you" is dropped as no address.
    thread("42", {mail("41"), parsed(R"({"id":42, "from":{"name":"Shop","email":"News@Shop.example"}, "flags":["draft"],
        "to":["Me <ME@home.example>","you"], "body":"See https://shop.example/a.", "date":"2026-12-18T09:00:00+01:00"})")});
    const MailMessage expected{.id = "spark:42",
                               .from_name = "Shop",
                               .from_address = "news@shop.example",
                               .subject = "Thread",
                               .text = "See https://shop.example/a.",
                               .links = {"https://shop.example/a"},
                               .to = "me@home.example",
                               .received = utc("2026-12-18 08:00"),
                               .plain_sender = true,
                               .recipients = {"me@home.example"},
                               .reached = "me@home.example",
                               .to_identity = true,
                               .to_owner = true};
    EXPECT_EQ(must(spark::message_by_id(tool, "spark:42")), expected);

    folder.write("thread-42", complaint("Not running"));
    EXPECT_EQ(must(spark::message_by_id(tool, "spark:42")), std::nullopt);
    folder.write("thread-42", complaint("No permission"));
    EXPECT_EQ(error_of(spark::message_by_id(tool, "spark:42")), no_access);
}

TEST(SparkAnswers, ReadSendersKeysAndDatesOfTheRightShapeOnly)
{
    using spark::Sender;
    // The last angle brackets hold the address, so "<B>" stays in the name. Of a list the first
    // sender is taken, and a name that isn't text counts as empty.
    const std::pair<std::string_view, std::optional<Sender>> senders[] = {
        {R"(" A <B> < C@D > ")", Sender{"A <B>", "c@d"}},
        {R"("C@D>")", Sender{"", "c@d>"}},
        {R"([{"email":"C@D","name":5}])", Sender{"", "c@d"}},
        {"[]", std::nullopt},
        {R"({"name":"A"})", std::nullopt},
    };
    for (const auto& [value, expected] : senders)
        EXPECT_EQ(spark::sender(parsed(value)), expected) << value;

    EXPECT_EQ(spark::message_key(parsed(R"({"id":-42})")), "-42");
    for (const auto* const value : {R"({"id":4.2})", R"({"id":9223372036854775808})", R"(["id"])"})
        EXPECT_EQ(spark::message_key(parsed(value)), std::nullopt) << value;

    // Second 60, a leap second, is read as 59 with its fraction kept.
    EXPECT_EQ(spark::message_date({{"date", "2016-12-31 23:59:60.5z"}}), utc("2016-12-31 23:59:59.5"));
    // Refused are a missing offset, missing seconds, a day that doesn't exist, a one-digit offset
    // hour, and a moment that in UTC falls in the year 10000.
    for (const auto* const date : {"2026-12-18T08:00:00", "2026-12-18T08:00Z", "2026-02-30T08:00:00Z",
                                   "2026-12-18T08:00:00+1:00", "9999-12-31T23:59:59-01:00"})
        EXPECT_EQ(spark::message_date({{"date", date}}), std::nullopt) << date;
}

TEST(SparkAnswers, TellAPlainSenderAndMailForOrFromTheOwner)
{
    const std::vector<std::string> own = {"me@home.example"};
    const struct {
        const char* changes;
        bool plain_sender;
        bool to_owner;
        bool from_owner;
    } cases[] = {
        {R"({"from":"Shop <news@shop.example>","to":["Me <me@home.example>"]})", true, true, false},
        {R"({"to":"bob@shop.example","cc":[{"email":"ME+shop@home.example"}]})", true, true, false},
        {R"({"from":[{"email":"a@shop.example"},{"email":"b@shop.example"}],"to":"bob@shop.example"})", false, false,
         false},
        {R"({"from":"x@evil.example <a@shop.example>"})", false, false, false},
        {R"({"from":{"email":"a@localhost"}})", false, false, false},
        {R"({"from":"Me <Me+notes@Home.example>","to":"bob@shop.example"})", true, false, true},
    };
    for (const auto& [changes, plain_sender, to_owner, from_owner] : cases) {
        const auto message = spark::read_message(mail("1", parsed(changes)), "", own).value();
        EXPECT_EQ(message.plain_sender, plain_sender) << changes;
        EXPECT_EQ(message.to_owner, to_owner) << changes;
        EXPECT_EQ(message.from_owner, from_owner) << changes;
    }
}

} // namespace
} // namespace keldora::test
