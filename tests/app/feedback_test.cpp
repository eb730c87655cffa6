/*
 * Checks that feedback is posted to a service, handed to the mail program when that fails, and
 * refused with a reason when it can't be sent. The service is a local HTTPS server that answers
 * 201 first and 500 next, so the order of the calls to `send` decides which path is tried.
 */
#include "app/feedback/feedback.hpp"

#include "app_fixture.hpp"
#include "support/http_server.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

// The blanks and line breaks round the fields must be gone from what is sent, while the break
// inside the text stays.
const app::FeedbackMessage report{"bug", " Zoë ", " zoe@example.com\n", " One & two\r\nthree\n"};

TEST(Feedback, IsPostedAndFallsBackToMail)
{
    TestAuthority authority;
    const HttpServer service{HttpServer::in_turn({{.status = 201}, {.status = 500}}), authority.issue()};
    FakeOpener opener;
    const app::Feedback feedback{
        opener, {service.url("/api/feedback"), "maker@example.com"}, connectors::Trust{authority.file()}};

    EXPECT_EQ(feedback.send(report, "Keldora 1", {}), true);
    EXPECT_EQ(
        service.requests().at(0).body,
        R"({"about":"Keldora 1","email":"zoe@example.com","kind":"bug","name":"Zoë","text":"One & two\r\nthree"})");

    // False means that the message was left to the mail program; an error comes only if that fails
    // too.
    EXPECT_EQ(feedback.send(report, "Keldora 1", {}), false);
    EXPECT_THAT(
        opener.opened.take(),
        testing::ElementsAre("mailto:maker@example.com?subject=Keldora%3A%20Issue&body=Version%3A%20Keldora%201%0D%0A"
                             "Name%3A%20Zo%C3%AB%0D%0AEmail%3A%20zoe%40example.com%0D%0AType%3A%20Issue%0D%0A%0D%0A"
                             "One%20%26%20two%0D%0Athree%0D%0A"));

    opener.works = false;
    EXPECT_EQ(error_of(feedback.send(report, "", {})), "It couldn’t be sent. You can write to maker@example.com.");
}

TEST(Feedback, SaysWhatKeepsItFromBeingSent)
{
    FakeOpener opener;
    const app::Feedback feedback{opener, {}};
    // The checks run in the order of these cases, so a blank name is reported before an empty
    // text. Length counts in bytes: 3998 and the three of `€` make 4001, one too many, while 4000
    // pass and reach the missing address.
    const std::pair<app::FeedbackMessage, std::string> cases[] = {
        {{"idea", "  ", "a@b", ""}, "Your name and email are needed too, so you can get an answer."},
        {{"idea", "Zoë", "zoe", "Hi"}, "Your name and email are needed too, so you can get an answer."},
        {{"idea", "Zoë", "a@b", " \n"}, "Write a few words first."},
        {{"idea", "Zoë", "a@b", std::string(3998, 'x') + "€"}, "That’s too long to send. Please shorten it."},
        {{"idea", "Zoë", "a@b", std::string(4000, 'x')}, "This build can't send feedback."},
    };
    for (const auto& [message, error] : cases)
        EXPECT_EQ(error_of(feedback.send(message, "", {})), error);
}

} // namespace
} // namespace keldora::test
