#include "connectors/message/hops.hpp"

#include "base/glib.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keldora::message {
namespace {

/// What a `Received` header tells of its hop.
struct Hop {
    /// The words after "from", those of its comments included: the name that the sender gave, and the name and
    /// address that the receiver saw. None when the hop names no sender, as a server's hand-over to itself.
    std::optional<std::vector<std::string_view>> from;
    std::string_view by; ///< The host that received it.
};

enum class Standing { inside, outside, unclear };

/// Names that only a private network resolves.
constexpr std::string_view local_zones[] = {".localhost", ".localdomain", ".local", ".internal", ".lan", ".home.arpa"};

constexpr bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

/// Just after the comment that opens at `start`; the end for one that is never closed.
std::size_t comment_end(std::string_view value, std::size_t start)
{
    int depth = 0;
    for (auto at = start; at < value.size(); ++at) {
        if (value[at] == '\\')
            ++at;
        else if (value[at] == '(')
            ++depth;
        else if (value[at] == ')' && --depth == 0)
            return at + 1;
    }
    return value.size();
}

void add_words(std::string_view text, std::vector<std::string_view>& words)
{
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !is_blank(text[at]) && text[at] != '(' && text[at] != ')')
            continue;
        if (at > start)
            words.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool is_keyword(std::string_view word, std::initializer_list<std::string_view> keywords)
{
    return std::ranges::any_of(keywords, [&](auto keyword) { return text::equal_ignoring_ascii_case(word, keyword); });
}

Hop hop_of(std::string_view value)
{
    enum class Clause { none, from, by, other } clause = Clause::none;
    Hop hop;
    for (std::size_t at = 0; at < value.size();) {
        if (is_blank(value[at])) {
            ++at;
        } else if (value[at] == ';') {
            break; // The date follows.
        } else if (value[at] == '(') {
            const auto end = comment_end(value, at);
            if (clause == Clause::from)
                add_words(value.substr(at + 1, end - at - 1), *hop.from);
            at = end;
        } else {
            const auto end = std::min(value.find_first_of(" \t\r\n(;", at), value.size());
            const auto word = value.substr(at, end - at);
            at = end;
            if (!hop.from && is_keyword(word, {"from"})) {
                clause = Clause::from;
                hop.from.emplace();
            } else if (is_keyword(word, {"by"})) {
                clause = Clause::by;
            } else if (is_keyword(word, {"via", "with", "id", "for"})) {
                clause = Clause::other;
            } else if (clause == Clause::from) {
                hop.from->push_back(word);
            } else if (clause == Clause::by && hop.by.empty()) {
                hop.by = word;
            }
        }
    }
    return hop;
}

/// A name or address without what servers write around it: "[10.0.0.1]:25", "helo=mx.example.org", "host.example.".
std::string_view bare(std::string_view word)
{
    if (const auto port = word.find("]:"); port != std::string_view::npos)
        word = word.substr(0, port);
    word = text::strip(word, "[]<>\"',;");
    for (const std::string_view prefix : {"helo=", "ehlo=", "ipv6:"})
        if (word.size() > prefix.size() && text::equal_ignoring_ascii_case(word.substr(0, prefix.size()), prefix))
            word = text::strip(word.substr(prefix.size()), "[]");
    return text::strip(word, ".");
}

bool is_private(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() == 4)
        return bytes[0] == 127 || bytes[0] == 10 || (bytes[0] == 172 && (bytes[1] & 0xf0) == 16) ||
               (bytes[0] == 192 && bytes[1] == 168) || (bytes[0] == 169 && bytes[1] == 254);
    if (bytes.size() != 16)
        return false;
    const auto zeros = [&](std::size_t count) {
        return std::all_of(bytes.begin(), bytes.begin() + count, [](auto byte) { return byte == 0; });
    };
    if (zeros(10) && bytes[10] == 0xff && bytes[11] == 0xff)
        return is_private(bytes.subspan(12));
    const bool loopback = zeros(15) && bytes[15] == 1;
    const bool unique_local = (bytes[0] & 0xfe) == 0xfc;
    const bool link_local = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
    return loopback || unique_local || link_local;
}

/// None when `word` is no IP address.
std::optional<Standing> address_standing(std::string_view word)
{
    if (word.find_first_of(".:") == std::string_view::npos ||
        word.find_first_not_of("0123456789abcdefABCDEF.:") != std::string_view::npos)
        return std::nullopt;
    const std::string written{word};
    const glib::Object<GInetAddress> address{g_inet_address_new_from_string(written.c_str())};
    if (!address)
        return std::nullopt;
    const std::span bytes{g_inet_address_to_bytes(address.get()), g_inet_address_get_native_size(address.get())};
    return is_private(bytes) ? Standing::inside : Standing::outside;
}

constexpr bool is_name_character(char byte)
{
    return text::is_ascii_letter(byte) || text::is_ascii_digit(byte) || byte == '-' || byte == '_';
}

/// Labels of letters, digits and hyphens, and a top level that is not a number.
bool is_host_name(std::string_view word)
{
    const auto labels = text::split(word, '.');
    const auto is_label = [](std::string_view label) {
        return !label.empty() && std::ranges::all_of(label, is_name_character);
    };
    return labels.size() >= 2 && std::ranges::all_of(labels, is_label) &&
           !std::ranges::all_of(labels.back(), text::is_ascii_digit);
}

bool is_local_name(std::string_view name)
{
    const auto lower = text::ascii_lower(name);
    return lower == "localhost" ||
           std::ranges::any_of(local_zones, [&](std::string_view zone) { return lower.ends_with(zone); });
}

/// The domain that the host's organisation registered, as "example.co.uk"; empty for a host that has none.
std::string organisation_of(std::string_view host)
{
    host = bare(host);
    if (!is_host_name(host))
        return {};
    return url::organisation_of(host);
}

Standing standing_of(std::string_view word, std::string_view organisation)
{
    word = bare(word);
    if (word.empty())
        return Standing::unclear;
    if (text::equal_ignoring_ascii_case(word, "unknown"))
        return Standing::outside;
    if (const auto address = address_standing(word))
        return *address;
    if (is_host_name(word))
        return is_local_name(word) || (!organisation.empty() && organisation_of(word) == organisation)
                   ? Standing::inside
                   : Standing::outside;
    // A name without a dot can only be looked up on the host's own network. Other words are what servers write
    // around the names, as "(using TLSv1.3 with cipher …)" or "(Authenticated sender: …)".
    return std::ranges::all_of(word, is_name_character) ? Standing::inside : Standing::unclear;
}

bool is_inside(const std::vector<std::string_view>& words, std::string_view organisation)
{
    bool named = false;
    for (const auto word : words) {
        const auto standing = standing_of(word, organisation);
        if (standing == Standing::outside)
            return false;
        named = named || standing == Standing::inside;
    }
    return named;
}

} // namespace

std::size_t way_in(std::span<const Headers::Field> fields)
{
    std::optional<std::string> organisation; ///< Of the host that received the mail last.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (!text::equal_ignoring_ascii_case(fields[index].name, "Received"))
            continue;
        const auto hop = hop_of(fields[index].value);
        if (!organisation && !hop.by.empty())
            organisation = organisation_of(hop.by);
        if (hop.from && !is_inside(*hop.from, organisation.value_or("")))
            return index;
    }
    return fields.size();
}

} // namespace keldora::message
