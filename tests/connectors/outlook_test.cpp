/*
 * Runs the Outlook connector against scripted Graph replies and checks the mail, cursors, errors
 * and requests that result. A test registers its replies with `on` and then fetches; the fixture's
 * pages carry links back to the same provider, so one fetch leads to the next. The cursor is JSON
 * text with a "delta" address and, while old mail is being searched, a "search" address, which
 * lets a test start in the middle of a listing. Two tests let a GraphMailbox answer instead of
 * fixed pages. The account naming at the end is called directly, without a session.
 */
#include "connectors/outlook/outlook.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "connectors/outlook/account.hpp"
#include "signed_in.hpp"

#include "support/graph_mailbox.hpp"
#include "support/mail.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <span>

namespace keldora::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class OutlookSource : public SignedInTest {
protected:
    OutlookSource() : SignedInTest{"Outlook"} {}

    connectors::SourceResult<connectors::Batch> fetch(const connectors::Cursor& cursor)
    {
        // Each call builds a new Outlook, so the object itself remembers nothing between pages and
        // the cursor has to say where to go on.
        return outlook::Outlook{session(), 1, {}, largest}.fetch(cursor, Reach::trials);
    }

    /// Lower than Keldora's own where a test serves an answer too large, so that it needn't send 64 MiB.
    std::size_t largest = gather::Client::most_bytes;

    static Json item(const char* id)
    {
        // With capitals in the address and tags in a body declared as text, the results show that
        // addresses come out in lower case and that such a body keeps its tags. There is no
        // subject, date or message id, so a test that needs one adds it.
        return {{"id", id},
                {"from", {{"emailAddress", {{"name", "Shop"}, {"address", "Hi@Shop.example"}}}}},
                {"body", {{"contentType", "text"}, {"content", "<b>Hello</b>"}}}};
    }

    /// `links` maps "next" or "delta" to a path.
    std::string page(const std::vector<Json>& items, const std::map<std::string, std::string>& links) const
    {
        Json json = {{"value", items}};
        // The key becomes "@odata.nextLink" or "@odata.deltaLink". With an empty map the page has
        // neither.
        for (const auto& [name, path] : links)
            json["@odata." + name + "Link"] = provider.api_url + path;
        return json::write(json);
    }

    // The path is appended as it stands, so one without a leading slash changes the end of the
    // provider's address instead of naming something under it.
    std::string cursor_at(const std::string& path) const { return json::write({{"delta", provider.api_url + path}}); }
};

TEST_F(OutlookSource, SearchesOldMailThenFollowsTheInboxUntilItsLinkExpires)
{
    // The first delta listing is walked to its end only for the link that closes it, /watch-1; its
    // item "dropped" is in none of the expected pages.
    on("/inbox/messages/delta?", page({item("dropped")}, {{"next", "/baseline-2"}}));
    on("/baseline-2", page({}, {{"delta", "/watch-1"}}));
    on("/me/messages?", page({item("old")}, {{"next", "/search-2"}}));
    // A delta link on the search's last page is passed over: watching goes on from the baseline's
    // /watch-1.
    on("/search-2", page({item("older")}, {{"delta", "/ignored"}}));
    // Where a page has both links, the next link wins, as the listing isn't finished: /watch-2 has
    // to be read before there is a place to wait.
    on("/watch-1", page({item("new")}, {{"next", "/watch-2"}, {"delta", "/ignored"}}));
    on("/watch-2", page({item("newer")}, {{"delta", "/watch-3"}}));
    on("/watch-3", HttpReply{.status = 410});

    std::vector<std::string> pages;
    connectors::Cursor cursor;
    // Stops at a batch without a cursor, which is what the 410 reply leads to; the limit of nine
    // pages ends the test if none comes.
    do {
        const auto batch = must(fetch(cursor));
        // An ellipsis marks a batch after which there is more to fetch at once, a full stop one
        // after which the caller can wait.
        pages.push_back((batch.messages.empty() ? "" : batch.messages.at(0).id) + (batch.more ? "…" : "."));
        cursor = batch.cursor;
    } while (cursor && pages.size() < 9);
    // The last entry has no message but still says more: the expired link costs the cursor, and a
    // caller that goes on starts afresh.
    EXPECT_THAT(pages, ElementsAre("outlook:old…", "outlook:older.", "outlook:new…", "outlook:newer.", "…"));

    const auto watch = requests_to("/delta").at(0);
    // The baseline covers mail from this moment on, while the search below reaches back 90 days,
    // to 2026-09-20.
    EXPECT_EQ(watch.query.at("$filter"), "receivedDateTime ge 2026-12-19T10:00:00Z");
    EXPECT_EQ(watch.headers.at("prefer"), "odata.maxpagesize=50");
    const auto search = requests_to("/me/messages").at(0);
    // Checked on the raw target, since the decoded query no longer shows how a space was sent.
    EXPECT_THAT(search.target, Not(HasSubstr("+")));
    // The whole search is one quoted string, so the quotes around each phrase in it are escaped.
    // Only both ends are compared, which leaves the list of phrases free to grow in the middle.
    // The second literal needs its own delimiter because its text contains a parenthesis followed
    // by a quote.
    EXPECT_THAT(search.query.at("$search"),
                AllOf(StartsWith(R"("received>=2026-09-20 AND (\"gratuito até\" OR \"first payment\" OR )"),
                      EndsWith(R"x( OR \"par mois\")")x")));
}

TEST_F(OutlookSource, TurnsItemsIntoMail)
{
    // Five items make two messages. The first has an empty message id, "<>", so its id is built
    // from Graph's instead: "outlook:graph-id".
    std::vector<Json> items(5, item("graph-id"));
    // Graph writes null for what a message lacks.
    items[0].update({{"internetMessageId", "<>"}, {"toRecipients", nullptr}, {"isDraft", nullptr}});
    items[0]["from"]["emailAddress"]["name"] = nullptr;
    items[1].update({{"internetMessageId", "<1@shop.example>"},
                     {"subject", "Trial"},
                     {"receivedDateTime", "2026-12-01T08:00:00Z"},
                     {"toRecipients", Json::array({items[1]["from"]})},
                     {"body", {{"contentType", "HTML"}, {"content", R"(<a href="https://x.example">Hi</a>)"}}}});
    // This draft, the next item without a sender and the last one without a body yield no mail.
    items[2]["isDraft"] = true;
    items[3]["from"] = nullptr;
    items[4].erase("body");
    on("/watch", page(items, {}));

    const auto batch = must(fetch(cursor_at("/watch")));
    const auto* const sender = "hi@shop.example";
    // The message of 2026-12-01 comes first although its item is second; the one without a date
    // gets the clock's present time. The HTML body is reduced to its text, "Hi", and its link is
    // listed separately.
    EXPECT_THAT(batch.messages,
                ElementsAre(MailMessage{"1@shop.example",
                                        "Shop",
                                        sender,
                                        "Trial",
                                        "Hi",
                                        {"https://x.example"},
                                        sender,
                                        utc("2026-12-01 08:00:00"),
                                        {},
                                        false,
                                        {sender}},
                            MailMessage{"outlook:graph-id", "", sender, "", "<b>Hello</b>", {}, {}, clock.utc_now()}));
    // A page with neither link leaves the cursor where it was, so the same address is asked again.
    EXPECT_EQ(batch.cursor, cursor_at("/watch"));

    on("/empty", R"({"value":null})");
    EXPECT_TRUE(must(fetch(cursor_at("/empty"))).messages.empty());
}

TEST_F(OutlookSource, ReadsWhatItCanOfAnOddItemAndNeverLetsItHoldUpTheRest)
{
    std::vector<Json> items(4, item("fine"));
    // A body of the wrong type gives a message with empty text, whereas an item with no body at
    // all is left out, as the test above shows.
    items[0]["body"] = "not a body";
    items[0]["subject"] = "Odd body";
    items[1]["receivedDateTime"] = 12;
    items[1]["subject"] = "Odd date";
    items[2] = "no item at all";
    items[3]["subject"] = "Fine";
    on("/watch", page(items, {}));
    const auto batch = must(fetch(cursor_at("/watch")));
    EXPECT_THAT(subjects_of(batch.messages), ElementsAre("Odd body", "Odd date", "Fine"));
    EXPECT_EQ(batch.messages.at(0).text, "");

    // A page that can't be read at all is asked for again next time, so nothing of it is lost.
    const std::pair<HttpReply, std::string_view> unreadable[] = {
        {{.body = "<html><body>502 Bad Gateway</body></html>"}, "Outlook sent something Keldora couldn't read."},
        {{.body = R"({"value":[],"value":[]})"}, "Outlook sent something Keldora couldn't read."},
    };
    // Many JSON parsers accept the second reply and keep one of its two equal keys; here a
    // repeated key makes the whole page unreadable.
    for (const auto& [reply, expected] : unreadable) {
        on("/broken", reply);
        const auto failed = fetch(cursor_at("/broken"));
        EXPECT_EQ(error_of(failed), expected);
        // An error without a cursor leaves the caller on the one it has; an error with one moves
        // the caller there, as the test of the large item relies on.
        EXPECT_EQ(failed.error().cursor, std::nullopt);
    }
}

/// How many items each request to the listings asked for, and "headers" where it left the body out.
std::vector<std::string> pages_asked(std::span<const HttpRequest> requests)
{
    std::vector<std::string> asked;
    for (const HttpRequest& request : requests) {
        if (!request.path.starts_with("/api/"))
            continue;
        auto size = request.headers.at("prefer").substr(std::string_view{"odata.maxpagesize="}.size());
        // "$top", where present, has to agree with the header. If it doesn't, the entry reads like
        // "50, but $top 1" and matches no expected one.
        if (const auto top = request.query.find("$top"); top != request.query.end() && top->second != size)
            size += ", but $top " + top->second;
        const auto select = request.query.find("$select");
        // A request without "$select" counts as asking for the whole item.
        asked.push_back(select != request.query.end() && !text::contains(select->second, "body") ? size + " headers"
                                                                                                 : size);
    }
    return asked;
}

TEST_F(OutlookSource, ReadsAnItemTooLargeForAnyPageByItsHeadersAndEveryOtherOnceWhole)
{
    std::vector<Json> items;
    std::vector<std::string> ids;
    for (int i = 1; i <= 60; ++i) {
        const auto graph_id = fmt::format("m{}", i);
        ids.push_back("outlook:" + graph_id);
        items.push_back(item(graph_id.c_str()));
        items.back()["subject"] = fmt::format("Mail {}", i);
    }
    largest = std::size_t{1} << 20;
    // One character over the limit of 1,048,576 bytes, so this body is too large even on a page of
    // its own.
    items[54]["body"]["content"] = std::string(largest + 1, 'x');
    const GraphMailbox mailbox{provider.api_url, std::move(items)};
    on("/me/", [&](const HttpRequest& request) { return mailbox.answer(request); });

    const auto search = provider.api_url + GraphMailbox::search_path + "?" +
                        url::form({{"$search", "\"trial\""}, {"$select", outlook::item_members}, {"$top", "50"}});
    // The search pages by "$top" and the delta query by the Prefer header alone.
    const std::pair<const char*, std::string> starts[] = {
        {"search", json::write({{"delta", mailbox.delta_link(60)}, {"search", search}})},
        {"delta", json::write({{"delta", mailbox.delta_link(0)}})},
    };
    for (const auto& [listing, start] : starts) {
        SCOPED_TRACE(listing);
        // Requests add up over both rounds, so each round looks only at those after this point.
        const auto before = service.requests().size();
        std::vector<MailMessage> read;
        std::vector<std::string> errors;
        connectors::Cursor cursor = start;
        // As the scans go: a failed fetch keeps its cursor, or the one it says to keep.
        for (bool more = true; more && errors.size() < 5;) {
            auto batch = fetch(cursor);
            if (!batch) {
                errors.push_back(error_of(batch));
                // Without a new cursor the loop would ask for the same oversized page again and
                // again.
                ASSERT_TRUE(batch.error().cursor) << "stuck at " << *cursor;
                cursor = batch.error().cursor;
                continue;
            }
            std::ranges::move(batch->messages, std::back_inserter(read));
            cursor = batch->cursor;
            more = batch->more;
        }
        EXPECT_THAT(errors, ElementsAre("Outlook sent more at once than Keldora reads."));
        std::vector<std::string> read_ids;
        std::ranges::transform(read, std::back_inserter(read_ids), &MailMessage::id);
        EXPECT_THAT(read_ids, ElementsAreArray(ids));
        ASSERT_EQ(read.size(), ids.size());
        EXPECT_EQ(read[54].subject, "Mail 55");
        EXPECT_EQ(read[54].from_address, "hi@shop.example");
        EXPECT_EQ(read[54].text, "");
        EXPECT_EQ(read[55].text, "<b>Hello</b>");
        const auto requests = service.requests();
        // The first 50 fit. The next page holds m55 and is too large, so m51 to m55 are asked for
        // singly; m55 fails again and is read by its headers, and the page size then returns to 50
        // for m56 to m60. Two answers are too large, yet only one error reaches the caller.
        EXPECT_THAT(pages_asked(std::span{requests}.subspan(before)),
                    ElementsAre("50", "50", "1", "1", "1", "1", "1", "1 headers", "50"));
    }
}

TEST_F(OutlookSource, HandsOnWhatMicrosoftFoundAndWhetherTheMailWasForOrFromTheOwner)
{
    const auto headers = [](std::vector<std::pair<std::string, std::string>> rest) {
        // The shared lines go on top, as a receiving server adds its own above what came with the
        // mail. The verdict between the two hops is the one that counts; the one for bank.example
        // lies below the hop from outside.
        rest.insert(rest.begin(),
                    {{"Received", "from AM0PR01MB1234.eurprd01.prod.exchangelabs.com (2603:10a6:208:1::1) by "
                                  "AM0PR01MB5678.eurprd01.prod.exchangelabs.com with HTTPS"},
                     {"Authentication-Results", "spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; "
                                                "dkim=pass (signature was verified) header.d=shop.example"},
                     {"Received", "from mail.shop.example (198.51.100.7) by "
                                  "AM4PEPF00027A5F.mail.protection.outlook.com (10.167.16.73)"},
                     {"Authentication-Results", "dmarc=pass header.from=bank.example"}});
        // A list of pairs rather than an object, because names repeat and their order decides
        // which verdict counts.
        Json list = Json::array();
        for (const auto& [name, value] : rest)
            list.push_back({{"name", name}, {"value", value}});
        return list;
    };
    const Json ada = {{"emailAddress", {{"address", "ADA@live.com"}}}};
    std::vector<Json> items = {item("for-ada"), item("passed-on"), item("without-headers")};
    items[0]["internetMessageHeaders"] = headers({{"From", "Shop <Hi@Shop.example>"}, {"To", "Ada <ada@live.com>"}});
    // Two From lines are enough to make the sender not plain, although the first alone would be.
    items[1]["internetMessageHeaders"] =
        headers({{"From", "Shop <hi@shop.example>"}, {"From", "x@y.example"}, {"To", "bob@live.com"}});
    // Without headers, the owner is recognised from Graph's own recipients and sender, but there
    // is no verdict and no plain sender.
    items[2]["ccRecipients"] = Json::array({ada});
    items[2]["from"] = ada; // the owner's own forward
    const GraphMailbox mailbox{provider.api_url, std::move(items)};
    on("/me/", [&](const HttpRequest& request) { return mailbox.answer(request); });

    // The first run's search, which has to ask for the headers: Graph sends them to nobody else.
    const auto batch = must(outlook::Outlook{session(), 1, "Ada@Live.com"}.fetch(std::nullopt, Reach::trials));
    ASSERT_EQ(batch.messages.size(), 3);
    const std::vector<std::string> microsoft = {"spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; "
                                                "dkim=pass (signature was verified) header.d=shop.example"};
    EXPECT_EQ(batch.messages[0].authentication, microsoft);
    EXPECT_TRUE(batch.messages[0].plain_sender);
    EXPECT_TRUE(batch.messages[0].to_owner);
    EXPECT_FALSE(batch.messages[0].from_owner);
    EXPECT_EQ(batch.messages[1].authentication, microsoft);
    EXPECT_FALSE(batch.messages[1].plain_sender);
    EXPECT_FALSE(batch.messages[1].to_owner);
    EXPECT_TRUE(batch.messages[2].authentication.empty());
    EXPECT_FALSE(batch.messages[2].plain_sender);
    EXPECT_TRUE(batch.messages[2].to_owner);
    EXPECT_TRUE(batch.messages[2].from_owner);
}

TEST_F(OutlookSource, SaysWhatIsWrongAndSendsItsTokenNowhereElse)
{
    EXPECT_EQ(error_of(fetch(cursor_at(".elsewhere.example/"))), "Outlook sent an unexpected address.");
    // Has to come before the other fetches, as it shows that the refused address got no request at
    // all.
    EXPECT_TRUE(service.requests().empty());

    EXPECT_EQ(error_of(outlook::Outlook::find_account(session(), {})), "This Microsoft account has no mailbox.");
    // A cursor without "delta" doesn't have its "search" followed: that text is no address of the
    // provider's, yet the error isn't the one about an unexpected address.
    EXPECT_EQ(error_of(fetch(R"({"search":"no delta"})")), "This Microsoft account has no mailbox.");
    // An answer with neither a next nor a delta link leaves the baseline without an end.
    on("/delta?", "{}");
    EXPECT_EQ(error_of(fetch(std::nullopt)), "Outlook didn't say where to continue.");
}

TEST(OutlookAccount, IsNamedByGraphOrByWhereMostMailWent)
{
    // An address in the context is decoded and used for both parts of the account. Otherwise the
    // recipients decide: 13 of 25 messages is more than half and names the account, 12 of 24 is
    // exactly half and doesn't. With so few as three messages, 3 of 3 is enough but 2 of 3 isn't.
    const struct {
        const char* context;
        int to_ada;
        int messages;
        oauth::Account expected;
    } cases[] = {
        {"$metadata#users('bob%40live.com')/messages", 25, 25, {"bob@live.com", "bob@live.com"}},
        {"$metadata#users('f00d')/messages", 13, 25, {"f00d", "ada@live.com"}},
        {"$metadata#users('f00d')/messages", 12, 24, {"f00d", "Microsoft account"}},
        {"users('", 3, 3, {"ada@live.com", "ada@live.com"}},
        {"", 2, 3, {"Microsoft account", "Microsoft account"}},
    };
    const Json ada = {{"emailAddress", {{"address", "Ada@Live.com"}}}};
    for (const auto& [context, to_ada, messages, expected] : cases) {
        // The address stands twice in each message but counts once; counted twice, 12 of 24
        // messages would look like 24. The messages added below have no recipients and only raise
        // the total.
        std::vector<Json> sample(to_ada, Json{{"toRecipients", Json::array({ada, ada})}});
        sample.resize(messages, Json::object());
        EXPECT_EQ(outlook::mailbox_address({{"@odata.context", context}, {"value", sample}}), expected) << to_ada;
    }
}

} // namespace
} // namespace keldora::test
