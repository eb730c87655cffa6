#include "connectors/message/encoded_words.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>

namespace keldora::mime {
namespace {

/// Real names, a language added, are far shorter. The bound keeps the search for a word's parts short, so that
/// a hostile header full of "=?" is read in linear time.
constexpr std::size_t longest_charset = 64;

struct Word {
    std::string_view charset; ///< Without a language.
    std::string bytes;
    std::size_t end;         ///< Just past its "?=".
    std::string_view base64; ///< The text of a B word, which the open group of the word before may begin.
    std::string open_group;  ///< Base64 digits of a group that the word leaves open.
};

constexpr bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t';
}

constexpr int hex_value(char byte)
{
    if (text::is_ascii_digit(byte))
        return byte - '0';
    const char lower = text::ascii_lower(byte);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

constexpr int base64_value(char byte)
{
    if (byte >= 'A' && byte <= 'Z')
        return byte - 'A';
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a' + 26;
    if (text::is_ascii_digit(byte))
        return byte - '0' + 52;
    if (byte == '+')
        return 62;
    return byte == '/' ? 63 : -1;
}

/// The bytes of one group of up to four valid digits; bits that make no whole byte are dropped.
std::string group_bytes(std::string_view digits)
{
    std::string bytes;
    std::uint32_t bits = 0;
    unsigned count = 0;
    for (const char digit : digits) {
        bits = (bits << 6U) | static_cast<std::uint32_t>(base64_value(digit));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFFU));
        }
    }
    return bytes;
}

/// Whether an unpadded last group leaves bits that no encoder leaves at the end: then the next word goes on with it.
bool is_cut_group(std::string_view digits)
{
    if (digits.size() == 1)
        return true;
    const auto last = static_cast<std::uint32_t>(base64_value(digits.back()));
    return (last & (digits.size() == 2 ? 0xFU : 0x3U)) != 0;
}

/// Whole groups as bytes, and the digits of a last group that no padding closes; none when the text holds what no
/// base64 does. `open_group` is the open group of the word before, which this text closes.
bool read_base64(std::string_view encoded, Word& word, std::string open_group = {})
{
    word.open_group = std::move(open_group);
    for (const char digit : encoded) {
        // Padding closes a group of four; a careless mailer may write another group after it.
        if (digit == '=') {
            word.bytes += group_bytes(word.open_group);
            word.open_group.clear();
            continue;
        }
        if (is_blank(digit))
            continue;
        if (base64_value(digit) < 0)
            return false;
        word.open_group += digit;
        if (word.open_group.size() == 4) {
            word.bytes += group_bytes(word.open_group);
            word.open_group.clear();
        }
    }
    return true;
}

/// Ends the word: an open group is its last.
void close_group(Word& word)
{
    word.bytes += group_bytes(word.open_group);
    word.open_group.clear();
}

std::string from_q(std::string_view encoded)
{
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        const char byte = encoded[at];
        if (byte == '_') {
            bytes.push_back(' ');
        } else if (byte == '=' && at + 2 < encoded.size() && hex_value(encoded[at + 1]) >= 0 &&
                   hex_value(encoded[at + 2]) >= 0) {
            bytes.push_back(static_cast<char>((hex_value(encoded[at + 1]) * 16) + hex_value(encoded[at + 2])));
            at += 2;
        } else {
            bytes.push_back(byte);
        }
    }
    return bytes;
}

/// The whole encoded word that begins at `start`, where the line holds "=?"; none when there is no whole one.
std::optional<Word> word_at(std::string_view line, std::size_t start)
{
    const auto head = line.substr(start + 2, longest_charset + 1);
    const auto mark = head.find('?');
    if (mark == std::string_view::npos)
        return std::nullopt;
    auto charset = head.substr(0, mark);
    if (std::ranges::any_of(charset, [](char byte) { return byte <= ' ' || byte == '\x7F'; }))
        return std::nullopt;
    charset = charset.substr(0, charset.find('*')); // RFC 2231's language
    const auto letter = start + 2 + mark + 1;
    if (charset.empty() || letter + 1 >= line.size() || line[letter + 1] != '?')
        return std::nullopt;
    const char encoding = text::ascii_lower(line[letter]);
    if (encoding != 'b' && encoding != 'q')
        return std::nullopt;

    // The text holds no "?", so this stops at the latest at the next word's first one.
    const auto text_start = letter + 2;
    const auto text_end = line.find('?', text_start);
    if (text_end == std::string_view::npos || text_end + 1 >= line.size() || line[text_end + 1] != '=')
        return std::nullopt;
    const auto encoded = line.substr(text_start, text_end - text_start);
    Word word{.charset = charset, .end = text_end + 2};
    if (encoding == 'q')
        word.bytes = from_q(encoded);
    else if (word.base64 = encoded; !read_base64(encoded, word))
        return std::nullopt;
    return word;
}

/// Adds the next word of the same character set. A mailer may cut the base64 text anywhere, even inside a group.
void join(Word& word, Word& next)
{
    if (!next.base64.empty() && !word.open_group.empty() && is_cut_group(word.open_group)) {
        // The text was valid on its own, so it is with the digits before it.
        std::ignore = read_base64(next.base64, word, std::move(word.open_group));
        return;
    }
    close_group(word);
    word.bytes += next.bytes;
    word.open_group = std::move(next.open_group);
}

/// The encoded word after `end` when only white space stands between.
std::optional<Word> following_word(std::string_view line, std::size_t end)
{
    while (end < line.size() && is_blank(line[end]))
        ++end;
    return line.substr(end).starts_with("=?") ? word_at(line, end) : std::nullopt;
}

/// Hands `plain` each stretch of the line that stands as written, and `run` the UTF-8 text of each run of adjacent
/// encoded words, in their order.
template <class Plain, class Run>
void read_words(std::string_view line, ToUtf8 to_utf8, Plain plain, Run run)
{
    std::size_t written = 0;
    for (auto start = line.find("=?"); start != std::string_view::npos;) {
        auto word = word_at(line, start);
        if (!word) {
            start = line.find("=?", start + 1);
            continue;
        }
        plain(line.substr(written, start - written));

        std::string text;
        auto end = word->end;
        for (auto next = following_word(line, end); next; next = following_word(line, end)) {
            end = next->end;
            if (text::equal_ignoring_ascii_case(next->charset, word->charset)) {
                join(*word, *next);
            } else {
                close_group(*word);
                text += to_utf8(std::move(word->bytes), word->charset);
                word = std::move(next);
            }
        }
        close_group(*word);
        text += to_utf8(std::move(word->bytes), word->charset);
        run(std::move(text));
        written = end;
        start = line.find("=?", end);
    }
    plain(line.substr(written));
}

/// UTF-8 as one Q word: the encoding that has no padding to trip over.
void append_as_word(std::string& line, std::string_view text)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    line += "=?UTF-8?Q?";
    for (const char byte : text) {
        if (text::is_ascii_digit(byte) || text::is_ascii_letter(byte)) {
            line += byte;
        } else if (byte == ' ') {
            line += '_';
        } else {
            const auto value = static_cast<unsigned char>(byte);
            line += '=';
            line += digits[value >> 4U];
            line += digits[value & 0xFU];
        }
    }
    line += "?=";
}

} // namespace

bool may_hold_encoded_words(std::string_view line)
{
    return text::contains(line, "=?");
}

std::string decode_encoded_words(std::string_view line, ToUtf8 to_utf8)
{
    if (!may_hold_encoded_words(line))
        return to_utf8(std::string{line}, "");
    std::string decoded;
    decoded.reserve(line.size());
    read_words(
        line, to_utf8,
        [&](std::string_view plain) {
            if (!plain.empty())
                decoded += to_utf8(std::string{plain}, "");
        },
        [&](const std::string& text) { decoded += text; });
    return decoded;
}

std::string join_encoded_words(std::string_view line, ToUtf8 to_utf8)
{
    std::string joined;
    joined.reserve(line.size());
    read_words(
        line, to_utf8, [&](std::string_view plain) { joined += plain; },
        [&](const std::string& text) {
            if (!text.empty())
                append_as_word(joined, text);
        });
    return joined;
}

} // namespace keldora::mime
