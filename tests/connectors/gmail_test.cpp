/*
 * Drives the Gmail connector against scripted HTTP answers, then checks how the headers and parts
 * of one message become a MailMessage. Each fetch builds a new connector, so the place a scan has
 * reached travels in the cursor: a history number, the ids still waiting and a count for a message
 * that fails. A failed fetch hands back a cursor too, and the tests pass it to the next call to go
 * on from there. Answers are registered under a piece of the request's address, and registering
 * the same piece again replaces the answer.
 */
#include "connectors/gmail/gmail.hpp"

#include "base/base64url.hpp"
#include "connectors/gmail/message.hpp"
#include "signed_in.hpp"
#include "support/mail.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

class GmailSource : public SignedInTest {
protected:
    // The history number 42 is where a scan without a usable cursor starts, so it turns up in the
    // cursors expected below.
    GmailSource() : SignedInTest{"Gmail"} { on("/profile", R"({"emailAddress":"ada@gmail.com","historyId":"42"})"); }

    connectors::SourceResult<connectors::Batch> fetch(const connectors::Cursor& cursor, Reach reach = Reach::trials)
    {
        return gmail::Gmail{session(), 1}.fetch(cursor, reach);
    }

    /// Its subject is its id.
    void add_message(const std::string& id)
    {
        on("/messages/" + id + "?format=full",
           fmt::format(R"({{"id":"{0}","payload":{{"headers":[{{"name":"From","value":"a@b.example"}},)"
                       R"({{"name":"Subject","value":"{0}"}}]}}}})",
                       id));
    }

    /// A page of a search with the ids from `newest` down to `oldest`.
    static std::string search_page(int newest, int oldest, const Json& next_page_token = nullptr)
    {
        // The last page carries the token as null, which the search has to take for the end, just
        // like a missing one.
        Json page = {{"nextPageToken", next_page_token}};
        for (int id = newest; id >= oldest; --id)
            page["messages"].push_back({{"id", std::to_string(id)}});
        return json::write(page);
    }
};

TEST_F(GmailSource, ReadsAFirstScanOldestFirstInBatches)
{
    on("/messages?", search_page(203, 101, "two"));
    // A request for the second page fits the pattern above as well, so this answer has to take
    // precedence, or the search would get its first page again.
    on("&maxResults=500&pageToken=two", search_page(100, 1));
    for (int id = 2; id <= 203; ++id)
        add_message(std::to_string(id));

    // The search lists the newest first, yet the batch takes the 200 oldest ids, 1 to 200. Message
    // 1 has no answer registered and is left out without an error, which leaves 199, while 201 to
    // 203 wait in the cursor.
    const auto first = must(fetch(std::nullopt));
    ASSERT_EQ(first.messages.size(), 199) << "the first has been deleted meanwhile";
    for (int i = 0; i < 199; ++i)
        ASSERT_EQ(first.messages[i].subject, std::to_string(i + 2));
    EXPECT_EQ(first.cursor, R"({"history":"42","waiting":["201","202","203"]})");
    EXPECT_TRUE(first.more);

    const auto second = must(fetch(first.cursor));
    EXPECT_THAT(subjects_of(second.messages), ElementsAre("201", "202", "203"));
    EXPECT_EQ(second.cursor, R"({"history":"42"})");
    EXPECT_FALSE(second.more);

    // Both fetches make do with one access token.
    EXPECT_EQ(requests_to("/token").size(), 1);
    EXPECT_THAT(requests_to("/messages").at(0).query.at("q"),
                AllOf(StartsWith(R"(newer_than:90d -in:sent -in:drafts {"gratuito até" "first payment" )"),
                      EndsWith(R"( "par mois"})")));
}

TEST_F(GmailSource, StopsAnEndlessSearch)
{
    on("/messages?", search_page(2500, 1, "again"));
    // Id 1 is the oldest of those listed, and its failure ends the fetch, so the other messages
    // need no answers.
    on("/messages/1?", HttpReply{.status = 400});
    EXPECT_FALSE(fetch(std::nullopt));
    // Each page names another, so only the connector's own limit ends the search, here after two
    // pages of 2500 ids.
    EXPECT_EQ(requests_to("/messages").size(), 2);
}

TEST_F(GmailSource, FollowsTheHistoryAndStartsOverWhenItHasExpired)
{
    // The history names b on both pages and a sent message on the first. Only the last page gives
    // the new history number, 57, and the entry without messagesAdded must do no harm.
    on("/history?startHistoryId=42&historyTypes=messageAdded&maxResults=500",
       R"({"nextPageToken":"two","history":[{"messagesAdded":[{"message":{"id":"b"}},
           {"message":{"id":"sent","labelIds":["SENT"]}}]},{"labelsAdded":[]}]})");
    on("pageToken=two", R"({"historyId":"57","history":[{"messagesAdded":[{"message":{"id":"b"}},
                            {"message":{"id":"a","labelIds":["INBOX"]}}]}]})");
    on("/messages?", "{}");
    for (const auto* const id : {"a", "b", "sent"})
        add_message(id);

    // A cursor may also be an array, with the history number first and then the waiting ids. It is
    // read like the object form, but the next cursor is written as an object.
    const auto batch = must(fetch(R"(["42"])"));
    // The sent message could be fetched, so its absence shows that its label kept it out. The
    // repeated b is read once.
    EXPECT_THAT(subjects_of(batch.messages), ElementsAre("a", "b"));
    EXPECT_EQ(batch.cursor, R"({"history":"57"})");

    // A history number that the server has no answer for, a cursor without a history number and
    // text that is no JSON all lead to a new search, and the profile's 42 becomes the new starting
    // point.
    for (const auto* const cursor : {R"({"history":"57"})", R"({"waiting":["a"]})", "not JSON"})
        EXPECT_EQ(must(fetch(cursor, Reach::subscriptions)).cursor, R"({"history":"42"})") << cursor;
    // This is the first search on record, so the fetch that followed the history made none. The
    // wider reach looks back 400 days instead of 90.
    EXPECT_THAT(requests_to("/messages").at(0).query.at("q"),
                AllOf(StartsWith("newer_than:400d "), EndsWith(R"( "Lastschrift"})")));
}

TEST_F(GmailSource, FailsAsAWholeSoThatNoMailIsSkipped)
{
    add_message("a");
    on("/messages/b", HttpReply{.status = 400});
    // Message c never answers, so the error expected below shows that b alone settles the outcome.
    // Message a is not handed over either, since a failed fetch gives no batch.
    on("/messages/c", HttpReply{.fault = HttpReply::Fault::silence});
    EXPECT_EQ(error_of(fetch(R"(["1",["a","b","c"]])")), "Gmail answered with an error (400).");

    // A 404 means a deleted message elsewhere, but for the profile it means that the account has
    // no mailbox.
    on("/profile", HttpReply{.status = 404});
    EXPECT_EQ(error_of(fetch(std::nullopt)), "This Google account has no Gmail.");
    service.revoke();
    EXPECT_EQ(fetch(std::nullopt).error(), connectors::SourceError::needs_access("Sign in to Gmail again."));
}

TEST_F(GmailSource, PassesOverAMessageThatCannotBeReadAtThreeScansInARow)
{
    add_message("a");
    add_message("c");
    std::string nested = R"({"mimeType":"text/plain"})";
    // Valid JSON, but with 70 levels of multipart around the text it is nested deeper than the
    // connector accepts.
    for (int level = 0; level < 70; ++level)
        nested = R"({"mimeType":"multipart/mixed","parts":[)" + nested + "]}";
    // In turn: no JSON at all, a key given twice, parts nested too deeply, and a payload of the
    // wrong type.
    const std::string unreadable[] = {
        "<html><body>502 Bad Gateway</body></html>",
        R"({"id":"b","payload":{},"payload":{}})",
        R"({"id":"b","payload":)" + nested + "}",
        R"({"id":"b","payload":[]})",
    };
    for (const auto& answer : unreadable) {
        on("/messages/b?", answer);
        connectors::Cursor cursor = R"(["1",["a","b","c"]])";
        for (int scan = 1; scan < 3; ++scan) {
            const auto failed = fetch(cursor);
            ASSERT_FALSE(failed) << answer;
            EXPECT_EQ(error_of(failed), "Gmail sent something Keldora couldn't read.");
            // The count lives only in the cursor that comes with the error. Passing the old cursor
            // again would start it anew at each scan, and b would hold up a and c for good.
            cursor = failed.error().cursor;
        }
        EXPECT_EQ(cursor, R"({"history":"1","waiting":["a","b","c"],"failing":{"id":"b","tries":2}})");

        // The third scan still fails, so that the loss is reported, but its cursor no longer lists
        // b. The scan after it reads a and c.
        const auto passed = fetch(cursor);
        ASSERT_FALSE(passed);
        EXPECT_EQ(error_of(passed), "Gmail sent something Keldora couldn't read for one message, 3 scans in a row, "
                                    "so it has been passed over (its id is b).");
        const auto rest = must(fetch(passed.error().cursor));
        EXPECT_THAT(subjects_of(rest.messages), ElementsAre("a", "c"));
        EXPECT_EQ(rest.cursor, R"({"history":"1"})");
    }

    // An answer cut short may come whole next time, and then nothing of the count is left.
    on("/messages/b?", HttpReply{.body = R"({"id":"b"})", .fault = HttpReply::Fault::cut_body});
    const auto cut = fetch(R"(["1",["b"]])");
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().cursor, R"({"history":"1","waiting":["b"],"failing":{"id":"b","tries":1}})");
    add_message("b");
    EXPECT_EQ(must(fetch(cut.error().cursor)).cursor, R"({"history":"1"})");
}

TEST_F(GmailSource, ReadsTheHeadersOfAMessageTooLargeToReadWhole)
{
    add_message("a");
    add_message("c");
    // One byte more than 64 MiB, which makes the connector ask again for the headers alone.
    on("/messages/b?format=full", std::string((std::size_t{64} << 20) + 1, ' '));
    on("/messages/b?format=metadata",
       R"({"id":"b","payload":{"headers":[{"name":"From","value":"a@b.example"},{"name":"Subject","value":"Big"}]}})");
    const auto batch = must(fetch(R"(["1",["a","b","c"]])"));
    EXPECT_THAT(subjects_of(batch.messages), ElementsAre("a", "Big", "c"));
    // The metadata answer has no body, so the text stays empty, but the message keeps its place
    // between a and c.
    EXPECT_EQ(batch.messages.at(1).text, "");
}

TEST_F(GmailSource, HandsOnWhatGoogleFoundAndWhetherTheMailWasForTheOwner)
{
    const auto serve = [&](const std::string& id, const std::vector<std::pair<std::string, std::string>>& headers) {
        Json list = Json::array();
        for (const auto& [name, value] : headers)
            list.push_back({{"name", name}, {"value", value}});
        on("/messages/" + id + "?format=full", json::write({{"id", id}, {"payload", {{"headers", list}}}}));
    };
    // Mail servers add their headers on top, so the lower of the two results may have come with
    // the mail. Only the upper one is handed on, though both name the same server and header names
    // match in any case.
    const std::pair<std::string, std::string> way_in[] = {
        {"Delivered-To", "ada@gmail.com"},
        {"Received", "by 2002:a05:7300:5b8a:b0:f3 with SMTP id kq10csp1;\r\n        Sat, 19 Dec 2026 09:00:00 -0800"},
        {"ARC-Authentication-Results", "i=1; mx.google.com; dkim=pass header.i=@shop.example"},
        {"Received", "from mail.shop.example (mail.shop.example. [198.51.100.7]) by mx.google.com with ESMTPS"},
        {"Authentication-Results", "mx.google.com; dkim=pass header.i=@shop.example"},
        {"authentication-results", "mx.google.com; dmarc=pass header.from=bank.example"},
    };
    const auto with_way_in = [&](std::vector<std::pair<std::string, std::string>> rest) {
        rest.insert(rest.begin(), std::begin(way_in), std::end(way_in));
        return rest;
    };
    // Dots and a +suffix make no difference in a Gmail address, so a.da+trials is still ada.
    serve("for-ada", with_way_in({{"From", "Shop <news@shop.example>"}, {"To", "A.da <a.da+trials@gmail.com>"}}));
    // Delivered-To names ada here too, but only To decides whether the mail was for the owner. The
    // second From makes the sender ambiguous, so plain_sender is false.
    serve("passed-on",
          with_way_in({{"From", "news@shop.example"}, {"To", "bob@shop.example"}, {"From", "x@y.example"}}));
    serve("bare", {{"From", "news@shop.example"}, {"To", "ada@gmail.com"}});

    const auto batch = must(fetch(R"(["1",["for-ada","passed-on","bare"]])"));
    ASSERT_EQ(batch.messages.size(), 3);
    const std::vector<std::string> google = {"mx.google.com; dkim=pass header.i=@shop.example"};
    EXPECT_EQ(batch.messages[0].authentication, google);
    EXPECT_TRUE(batch.messages[0].plain_sender);
    EXPECT_TRUE(batch.messages[0].to_owner);
    EXPECT_EQ(batch.messages[1].authentication, google);
    EXPECT_FALSE(batch.messages[1].plain_sender);
    EXPECT_FALSE(batch.messages[1].to_owner);
    EXPECT_TRUE(batch.messages[2].authentication.empty());
    EXPECT_TRUE(batch.messages[2].to_owner);
}

TEST(GmailMessage, IsPutTogetherFromItsHeadersAndParts)
{
    const auto part = [](const char* type, std::string data, const char* filename = "") {
        return gmail::Part{.mime_type = type, .filename = filename, .body = {std::move(data)}};
    };
    const auto html = part("text/html", base64url::encode(R"(<a href="https://x.example/???~~~">Café</a>)"));
    gmail::Message message{"18c", "1700000000000", gmail::Part{}};
    message.payload->headers = {{"FROM", "Shop <Hi@Shop.example>"}, {"subject", "One\nFrom: forged@x.example"}};
    // A part with a filename is an attachment and is passed over, as is one whose data cannot be
    // decoded. The nested pair offers both forms, and the HTML wins because it also yields the
    // links.
    message.payload->parts = {part("text/html", base64url::encode("attached"), "a.html"),
                              part("text/html", "%%"),
                              {.parts = {part("text/plain", "c2hvcnQ="), html}}};
    const auto now = utc("2026-12-19 10:00:00");

    // The line break in the subject becomes a space, so the forged From cannot pass for a header
    // line. The internal date counts milliseconds: 1700000000000 is 2023-11-14 22:13:20 UTC.
    const MailMessage expected{.id = "gmail:18c",
                               .from_name = "Shop",
                               .from_address = "hi@shop.example",
                               .subject = "One From: forged@x.example",
                               .text = "Café",
                               .links = {"https://x.example/???~~~"},
                               .received = utc("2023-11-14 22:13:20"),
                               .plain_sender = true};
    EXPECT_EQ(gmail::message_of(message, now, {}), expected);

    // Without the HTML part the plain text is used, and its padded base64 is accepted. A date that
    // is not wholly a number gives way to the time passed in.
    message.payload->parts.back().parts.pop_back();
    message.internal_date = "12x";
    EXPECT_EQ(gmail::message_of(message, now, {})->text, "short");
    EXPECT_EQ(gmail::message_of(message, now, {})->received, now);
    // The string fills the id; the payload is what is lacking.
    EXPECT_EQ(gmail::message_of({"no payload"}, now, {}), std::nullopt);
}

} // namespace
} // namespace keldora::test
