// A raw message, through to its finding.

#include "connectors/message/message.hpp"

#include "base/text.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/mime.hpp"
#include "core/demo.hpp"
#include "detect/analyze.hpp"
#include "fuzzer.hpp"

void keldora::fuzz(std::string_view input)
{
    // The body is read without GMime's parser where it can be, and must then give what the parser gives.
    const message::Headers headers{input};
    const auto content_headers = headers.starting_with("Content-");
    const auto parts = mime::text_parts(content_headers, headers.body());
    const auto by_parser = mime::text_parts_by_gmime(content_headers, headers.body());
    require(parts.plain == by_parser.plain && parts.html == by_parser.html, "a body reads as GMime's parser reads it");

    // Both kinds of provider, so that every way of telling the receiving side's verdicts is taken.
    const message::Inbox inbox{{"ada@gmail.com", "ada@home.example"}, message::server_named("Google")};
    const auto mail = message::from_rfc822(input, "fallback", demo::now, inbox);
    const auto finding = mail ? detect::analyze(*mail, Reach::subscriptions, demo::now) : std::nullopt;
    if (!finding)
        return;
    require(text::is_valid_utf8(finding->service), "the service's name is text");
    require(!finding->price || finding->price->minor >= 0, "a price is never negative");
    require(finding->confidence >= 0 && finding->confidence <= 1, "the confidence lies between 0 and 1");
    require(!finding->ends_on || add_days(*finding->ends_on, 0), "the end day can be stored");
}
