/*
 * Accepts a sender only when nothing in its header is in doubt. is_plain_sender first counts the
 * headers and the "@" signs, then address_spec strips the header to its structure and takes out
 * one address, which is_plain_address checks. A failure at any step ends in false. Only the
 * header's side is lowered before the comparison, so `address` has to come in lower case.
 */
#include "connectors/message/sender.hpp"

#include "base/text.hpp"
#include "connectors/message/mime.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace keldora::message {
namespace {

constexpr std::string_view specials = "\"(),:;<>@[\\] \t\r\n";

bool is_local_character(char byte)
{
    // The cast matters where char is signed: without it, the bytes of UTF-8 letters would be
    // negative and fail.
    return static_cast<unsigned char>(byte) >= 0x80 ||
           (byte > ' ' && byte < 0x7f && specials.find(byte) == std::string_view::npos);
}

bool is_label(std::string_view label)
{
    return !label.empty() && std::ranges::all_of(label, [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80 || text::is_ascii_letter(byte) || text::is_ascii_digit(byte) ||
               byte == '-';
    });
}

/// The header with each quoted string as one quote and each comment as a blank, so that only its structure is left.
std::string structure_of(std::string_view value)
{
    std::string structure;
    int depth = 0;
    bool quoted = false;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char byte = value[at];
        // An escaped quote or parenthesis is skipped with its backslash, so it can't end the
        // string or comment.
        if (byte == '\\' && (quoted || depth > 0)) {
            ++at;
        } else if (quoted) {
            quoted = byte != '"';
        } else if (byte == '(') {
            ++depth;
        } else if (depth > 0) {
            if (byte == ')' && --depth == 0)
                structure += ' ';
        } else {
            quoted = byte == '"';
            structure += byte;
        }
    }
    return structure;
}

/// The address in angle brackets, or else the whole header. None when the header holds a list, a group or a route.
std::optional<std::string> address_spec(std::string_view value)
{
    const auto structure = structure_of(value);
    if (structure.find_first_of(",;:") != std::string::npos)
        return std::nullopt;
    const auto opening = structure.find('<');
    const auto closing = structure.find('>');
    if (opening == std::string::npos && closing == std::string::npos)
        return std::string{text::trim(structure)};
    if (opening == std::string::npos || closing == std::string::npos || closing < opening ||
        structure.find_first_of("<>", opening + 1) != closing ||
        structure.find_first_of("<>", closing + 1) != std::string::npos ||
        !text::trim(std::string_view{structure}.substr(closing + 1)).empty())
        return std::nullopt;
    return std::string{text::trim(std::string_view{structure}.substr(opening + 1, closing - opening - 1))};
}

} // namespace

bool is_plain_address(std::string_view address)
{
    const auto at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const auto labels = text::split(address.substr(at + 1), '.');
    return std::ranges::all_of(address.substr(0, at), is_local_character) && labels.size() >= 2 &&
           std::ranges::all_of(labels, is_label);
}

bool is_plain_sender(std::span<const std::string_view> from_headers, std::string_view address)
{
    if (from_headers.size() != 1 || std::ranges::count(mime::header_text(from_headers.front()), '@') != 1)
        return false;
    // A quoted local part fails too: `"a"@b.org` is reduced to `"@b.org`, and a quote is no local
    // character.
    const auto spec = address_spec(from_headers.front());
    return spec && is_plain_address(*spec) && text::lower(*spec) == address;
}

} // namespace keldora::message
