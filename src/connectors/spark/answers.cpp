#include "connectors/spark/answers.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/message/body.hpp"
#include "connectors/message/links.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/message/provenance.hpp"
#include "connectors/message/sender.hpp"

#include <algorithm>
#include <iterator>

namespace keldora::spark {
namespace {

Sender sender_in(std::string_view written)
{
    written = text::trim(written);
    const auto opening = written.rfind('<');
    if (!written.ends_with('>') || opening == std::string_view::npos)
        return {"", text::lower(written)};
    written.remove_suffix(1);
    return {std::string{text::trim(written.substr(0, opening))}, text::lower(text::trim(written.substr(opening + 1)))};
}

/// Whether the text ends as the shape does, where a 0 stands for any digit and a ? for anything.
bool ends_like(std::string_view text, std::string_view shape)
{
    const auto fits = [](char byte, char wanted) {
        return wanted == '0' ? text::is_ascii_digit(byte) : wanted == '?' || wanted == text::ascii_lower(byte);
    };
    return text.size() >= shape.size() && std::ranges::equal(text.substr(text.size() - shape.size()), shape, fits);
}

/// Stricter than `iso::parse_utc`: all digits and a zone must be there. But a leap second passes.
std::optional<UtcMoment> parse_rfc3339(std::string written)
{
    constexpr std::string_view shape = "0000-00-00?00:00:00";
    const bool has_zone = ends_like(written, "z") || ends_like(written, "+00:00") || ends_like(written, "-00:00");
    if (!has_zone || !ends_like(std::string_view{written}.substr(0, shape.size()), shape))
        return std::nullopt;
    if (constexpr auto seconds = shape.size() - 2; written.compare(seconds, 2, "60") == 0)
        written.replace(seconds, 2, "59");

    // An offset can carry a moment beyond the years that can be stored.
    const auto instant = iso::parse_utc(written);
    return instant && from_unix_seconds(unix_seconds(*instant)) ? std::optional{*instant} : std::nullopt;
}

/// One sender, whose name holds no address that a reader might take for it.
bool is_plain(const Json& from)
{
    if (from.is_array() && from.size() != 1)
        return false;
    const auto found = sender(from);
    return found && !text::contains(found->name, "@") && message::is_plain_address(found->address);
}

void collect_access_values(const Json& value, std::vector<std::string>& found)
{
    if (!value.is_structured())
        return;
    for (const auto& member : value.items()) {
        if (member.value().is_string() && text::contains(member.key(), "access"))
            found.push_back(text::lower(member.value().get<std::string>()));
        else
            collect_access_values(member.value(), found);
    }
}

} // namespace

std::optional<std::string> text_in(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    return value.is_string() ? std::optional{value.get<std::string>()} : std::nullopt;
}

std::span<const Json> list_in(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    return value.is_array() ? std::span{value.get_ref<const Json::array_t&>()} : std::span<const Json>{};
}

std::optional<Sender> sender(const Json& value)
{
    const Json& first = value.is_array() && !value.empty() ? value.front() : value;
    if (first.is_string())
        return sender_in(first.get<std::string>());
    if (const auto address = text_in(first, "email"))
        return Sender{text_in(first, "name").value_or(""), text::lower(*address)};
    return std::nullopt;
}

std::vector<std::string> addresses_in(const Json& value)
{
    std::vector<std::string> found;
    for (const Json& each : value.is_array() ? std::span{value.get_ref<const Json::array_t&>()} : std::span{&value, 1})
        if (auto person = sender(each); person && !person->address.empty())
            found.push_back(std::move(person->address));
    return found;
}

std::optional<std::string> message_key(const Json& message)
{
    if (const auto number = json::field<std::int64_t>(message, "id"))
        return std::to_string(*number);
    return text_in(message, "id");
}

std::optional<UtcMoment> message_date(const Json& message)
{
    return parse_rfc3339(text_in(message, "date").value_or(""));
}

bool is_skipped(const Json& message)
{
    const auto marks_a_draft = [](const Json& flag) {
        return flag.is_string() && text::contains(text::lower(flag.get<std::string>()), "draft");
    };
    return !text::equal_ignoring_ascii_case(text_in(message, "type").value_or("email"), "email") ||
           json::member(message, "is_comment") == true || std::ranges::any_of(list_in(message, "flags"), marks_a_draft);
}

std::optional<MailMessage> read_message(const Json& message, const std::string& thread_subject,
                                        std::span<const std::string> own)
{
    auto from = sender(json::member(message, "from"));
    const auto key = message_key(message);
    const auto date = message_date(message);
    if (!from || !key || !date)
        return std::nullopt;

    MailMessage mail{.id = std::string{id_prefix} + *key,
                     .from_name = std::move(from->name),
                     .from_address = std::move(from->address),
                     .subject = text_in(message, "subject").value_or(thread_subject),
                     .text = message::cut_text(text_in(message, "body").value_or("")),
                     .received = *date};
    mail.links = message::written_links(mail.text);
    if (auto recipient = sender(json::member(message, "to")))
        mail.to = std::move(recipient->address);
    mail.plain_sender = is_plain(json::member(message, "from"));
    // The tool gives no headers: no verdict of the reader's server comes with the mail, so nothing proves its
    // sender, and its lists of recipients are all that tell whom it was for.
    message::Provenance provenance{.from_owner = message::is_own_address(mail.from_address, own)};
    provenance.recipients = addresses_in(json::member(message, "to"));
    std::ranges::move(addresses_in(json::member(message, "cc")), std::back_inserter(provenance.recipients));
    std::erase_if(provenance.recipients, [](const std::string& address) { return !text::contains(address, "@"); });
    message::address_to(provenance, provenance.recipients, {.addresses = {own.begin(), own.end()}});
    mail.recipients = std::move(provenance.recipients);
    mail.reached = std::move(provenance.reached);
    mail.to_identity = provenance.to_identity;
    mail.to_owner = provenance.to_owner;
    mail.from_owner = provenance.from_owner;
    return mail;
}

bool is_shared(const Json& account)
{
    std::vector<std::string> values;
    collect_access_values(account, values);
    return values.empty() || std::ranges::any_of(values, [](std::string_view value) {
               return value != "disabled" && value != "off" && value != "none" && value != "no access";
           });
}

} // namespace keldora::spark
