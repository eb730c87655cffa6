#include "connectors/gmail/message.hpp"

#include "base/base64url.hpp"
#include "base/text.hpp"
#include "connectors/message/body.hpp"
#include "connectors/message/message.hpp"

#include <algorithm>

namespace keldora::gmail {
namespace {

/// The headers that matter, put back into the form in which they were sent, in their order: where Gmail's verdicts
/// stand among the mail's own lines tells them from a sender's, and every From, To and Cc is kept, so that a second
/// one is seen.
std::string header_block(const std::vector<Header>& headers)
{
    constexpr std::string_view kept[] = {
        "From",       "To",       "Cc",           "Subject",       "Date",
        "Message-ID", "Received", "Delivered-To", "X-Original-To", "Authentication-Results"};
    std::string block;
    for (const Header& header : headers) {
        const auto name = std::ranges::find_if(
            kept, [&](std::string_view each) { return text::equal_ignoring_ascii_case(header.name, each); });
        if (name == std::end(kept))
            continue;
        // A line break would let one header forge the next.
        auto value = header.value;
        std::ranges::replace_if(value, [](char byte) { return byte == '\r' || byte == '\n'; }, ' ');
        block += fmt::format("{}: {}\r\n", *name, value);
    }
    return block + "\r\n";
}

std::optional<UtcMoment> arrival(std::string_view internal_date)
{
    const auto milliseconds =
        text::parse_number<std::int64_t>(internal_date.substr(internal_date.starts_with('+') ? 1 : 0));
    const auto second = milliseconds ? from_unix_seconds(*milliseconds / 1000) : std::nullopt;
    if (!second)
        return std::nullopt;
    return *second + std::chrono::milliseconds{*milliseconds % 1000};
}

/// The first text of that type, depth first, that is no attachment.
std::optional<std::string> text_of(const Part& part, std::string_view mime_type)
{
    if (part.mime_type == mime_type && part.filename.empty() && part.body.data)
        if (const auto bytes = base64url::decode(*part.body.data))
            return text::valid_utf8(*bytes);
    for (const Part& inner : part.parts)
        if (auto found = text_of(inner, mime_type))
            return found;
    return std::nullopt;
}

} // namespace

std::optional<MailMessage> message_of(const Message& message, UtcMoment now, const message::Inbox& inbox)
{
    if (!message.payload)
        return std::nullopt;
    auto mail = message::from_rfc822(header_block(message.payload->headers), "gmail:" + message.id,
                                     arrival(message.internal_date.value_or("")).value_or(now), inbox);
    if (!mail)
        return std::nullopt;

    auto body = message::body_text(text_of(*message.payload, "text/plain"), text_of(*message.payload, "text/html"));
    mail->text = std::move(body.text);
    mail->links = std::move(body.links);
    return mail;
}

} // namespace keldora::gmail
