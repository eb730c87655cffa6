// A raw message, through to its finding.

#include "connectors/message/message.hpp"

#include "base/text.hpp"
#include "core/demo.hpp"
#include "detect/analyze.hpp"
#include "fuzzer.hpp"

void keldora::fuzz(std::string_view input)
{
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
