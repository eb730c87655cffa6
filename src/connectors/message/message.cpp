/*
 * Builds a `MailMessage` from raw text: the headers are split off, the sender is read, and only
 * then are the body's parts decoded and the mail's provenance worked out. A mail without a sender
 * is therefore turned away before the costly steps.
 */
#include "connectors/message/message.hpp"

#include "connectors/message/body.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/message/provenance.hpp"

namespace keldora::message {

std::optional<MailMessage> from_rfc822(std::string_view raw, std::string fallback_id, UtcMoment fallback_time,
                                       const Inbox& inbox, std::optional<UtcMoment> sent)
{
    const Headers headers{raw};
    auto sender = mime::first_address(headers.last("From"));
    if (!sender)
        return std::nullopt;

    // The body's decoding needs only the Content- headers, which give its type, charset and
    // transfer encoding.
    const auto parts = mime::text_parts(headers.starting_with("Content-"), headers.body());
    auto body = body_text(parts.plain, parts.html);
    auto recipient = mime::first_address(headers.last("To")).value_or(mime::Address{}).address;
    // This has to come before the return, which moves the address out of `sender`.
    auto proof = provenance(headers, sender->address, inbox);
    return MailMessage{
        .id = mime::last_identifier(headers.last("Message-ID")).value_or(std::move(fallback_id)),
        .from_name = std::move(sender->name),
        .from_address = std::move(sender->address),
        .subject = mime::header_text(headers.last("Subject")),
        .text = std::move(body.text),
        .links = std::move(body.links),
        .to = recipient.empty() ? std::nullopt : std::optional{std::move(recipient)},
        .received = sent ? *sent : mime::date(headers.last("Date")).value_or(fallback_time),
        .authentication = std::move(proof.authentication),
        .plain_sender = proof.plain_sender,
        .recipients = std::move(proof.recipients),
        .reached = std::move(proof.reached),
        .to_identity = proof.to_identity,
        .to_owner = proof.to_owner,
        .from_owner = proof.from_owner,
    };
}

} // namespace keldora::message
