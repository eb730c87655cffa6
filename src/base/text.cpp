/*
 * Reads and rewrites UTF-8 by byte offset. Two ICU macros decode a character forwards or
 * backwards, and the scanning, cutting, trimming and repairing functions step through text with
 * them, while long ASCII runs are tested a word at a time. ICU also does the full case mapping and
 * the normalization. The functions that return views point into the caller's bytes, which must
 * outlive the result.
 */
#include "base/text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace keldora::text {
namespace {

constexpr std::size_t longest_character = 4;

bool is_ascii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}

constexpr std::size_t word_bytes = sizeof(std::uint64_t);

/// Whether the word of bytes at `offset` is all ASCII: most text is, and it is passed over a word at a time.
bool ascii_word_at(std::string_view bytes, std::size_t offset)
{
    // Copied, since the offset need not be aligned for a 64-bit read. The caller makes sure that
    // eight bytes remain. The mask is the same for each byte, so byte order does not matter.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + offset, word_bytes);
    return (word & 0x8080808080808080U) == 0;
}

bool continues_character(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// ICU's macros narrow freely.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
// NOLINTBEGIN(bugprone-*)

/// Negative for a bad sequence.
UChar32 decode(std::string_view text, std::size_t& offset)
{
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 character = 0;
    // Needs offset below the size, as the first byte is read unchecked. At least one byte is
    // consumed even when the sequence is bad, which is what lets the loops below end.
    U8_NEXT(bytes, offset, text.size(), character);
    return character;
}

UChar32 decode_backwards(std::string_view text, std::size_t& offset)
{
    // The macro counts in 32 bits, so it is given a window of at most four bytes, enough for one
    // character. From offset 10 the window starts at 6 with within at 4; a two-byte character
    // leaves within at 2, and offset becomes 8.
    const auto start = offset - std::min(offset, longest_character);
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + start;
    auto within = static_cast<std::int32_t>(offset - start);
    UChar32 character = 0;
    U8_PREV(bytes, 0, within, character);
    offset = start + within;
    return character;
}

void encode(std::string& text, char32_t character)
{
    std::array<char, longest_character> bytes{};
    std::size_t size = 0;
    // Nothing is checked here: callers pass a code point that UTF-8 can hold, or the replacement
    // character.
    U8_APPEND_UNSAFE(bytes, size, character);
    text.append(bytes.data(), size);
}

// NOLINTEND(bugprone-*)
#pragma GCC diagnostic pop

char32_t or_replacement(UChar32 character)
{
    return character < 0 ? replacement_character : static_cast<char32_t>(character);
}

using CaseMapping = void(const char*, std::uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*, UErrorCode&);

std::string map_case(std::string_view text, CaseMapping* map)
{
    std::string mapped;
    // The size is only a first capacity; the sink grows if the mapped text is longer.
    icu::StringByteSink<std::string> sink{&mapped, static_cast<std::int32_t>(text.size())};
    UErrorCode status = U_ZERO_ERROR;
    map("", 0, icu::StringPiece{text}, sink, nullptr, status);
    return mapped;
}

} // namespace

char32_t next_character(std::string_view text, std::size_t& offset)
{
    return or_replacement(decode(text, offset));
}

char32_t previous_character(std::string_view text, std::size_t& offset)
{
    return or_replacement(decode_backwards(text, offset));
}

void append(std::string& text, char32_t character)
{
    // Surrogates and values past the last code point have no UTF-8 form, and encode() would write
    // them as bad bytes.
    const bool exists = character <= 0x10FFFF && !U_IS_SURROGATE(character);
    encode(text, exists ? character : replacement_character);
}

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t offset = 0; offset < bytes.size();) {
        if (bytes.size() - offset >= word_bytes && ascii_word_at(bytes, offset))
            offset += word_bytes;
        else if (is_ascii(bytes[offset]))
            ++offset;
        else if (decode(bytes, offset) < 0)
            return false;
    }
    return true;
}

std::size_t end_of_ascii(std::string_view bytes, std::size_t offset)
{
    // The offset must not exceed the size, or the unsigned subtraction wraps. With ten ASCII bytes
    // before a two-byte character, one word is passed, four bytes remain, and the next loop stops
    // at 10.
    while (bytes.size() - offset >= word_bytes && ascii_word_at(bytes, offset))
        offset += word_bytes;
    while (offset < bytes.size() && is_ascii(bytes[offset]))
        ++offset;
    return offset;
}

std::string valid_utf8(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string{bytes};
    std::string repaired;
    // A first guess only: one bad byte becomes the three bytes of U+FFFD, so "a", 0xFF, "b" grows
    // from 3 bytes to 5.
    repaired.reserve(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size();)
        encode(repaired, next_character(bytes, offset));
    return repaired;
}

std::size_t count_characters(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count)
        decode(text, offset);
    return count;
}

std::size_t floor_boundary(std::string_view text, std::size_t offset)
{
    // Also keeps the index below in range. In the bytes 61 C3 A9, offset 2 falls on a continuation
    // byte and moves back to 1.
    if (offset >= text.size())
        return text.size();
    while (offset > 0 && continues_character(text[offset]))
        --offset;
    return offset;
}

std::string_view first_bytes(std::string_view text, std::size_t count)
{
    return text.substr(0, floor_boundary(text, count));
}

std::string_view first_characters(std::string_view text, std::size_t count)
{
    std::size_t offset = 0;
    for (; count > 0 && offset < text.size(); --count)
        decode(text, offset);
    return text.substr(0, offset);
}

bool is_space(char32_t character)
{
    // ASCII is answered without ICU; the range from tab to carriage return holds five characters.
    if (character < 0x80)
        return character == ' ' || (character >= '\t' && character <= '\r');
    return u_isUWhiteSpace(static_cast<UChar32>(character));
}

bool is_control(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

bool is_alphabetic(char32_t character)
{
    return u_isUAlphabetic(static_cast<UChar32>(character));
}

bool is_invisible(char32_t character)
{
    const auto code = static_cast<UChar32>(character);
    // The joiner and the variation selectors are classed as marks, not as format characters, so
    // they are listed by hand.
    return u_charType(code) == U_FORMAT_CHAR || character == 0x034F || (character >= 0xFE00 && character <= 0xFE0F) ||
           (character >= 0xE0100 && character <= 0xE01EF);
}

bool is_alphanumeric(char32_t character)
{
    // The mask takes in decimal digits, letter numbers such as Ⅷ and other numbers such as ½.
    return is_alphabetic(character) || (U_GET_GC_MASK(static_cast<UChar32>(character)) & U_GC_N_MASK) != 0;
}

std::string_view trim(std::string_view text)
{
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text)
{
    // The view itself moves on, so the offset starts again at 0. The test for empty comes first
    // because decoding needs a byte to read.
    for (std::size_t offset = 0; !text.empty() && is_space(next_character(text, offset)); offset = 0)
        text.remove_prefix(offset);
    return text;
}

std::string_view trim_end(std::string_view text)
{
    // The text is cut only after a space was read, so the offset equals its size at each test; the
    // first other character stays.
    for (auto offset = text.size(); offset > 0 && is_space(previous_character(text, offset));)
        text = text.substr(0, offset);
    return text;
}

std::string_view strip(std::string_view text, std::string_view characters)
{
    // When nothing else is left, the first search finds no position and the minimum empties the
    // view; the second then yields npos, and adding 1 wraps it to 0.
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string compatible(std::string_view text)
{
    // NFKC leaves ASCII as it is, so ICU is spared.
    if (std::ranges::all_of(text, is_ascii))
        return std::string{text};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* const nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return std::string{text};
    std::string composed;
    icu::StringByteSink<std::string> sink{&composed, static_cast<std::int32_t>(text.size())};
    nfkc->normalizeUTF8(0, icu::StringPiece{text}, sink, nullptr, status);
    // After a failure the output may be partial, so the text is returned unchanged instead.
    return U_FAILURE(status) ? std::string{text} : composed;
}

std::string lower(std::string_view text)
{
    return std::ranges::all_of(text, is_ascii) ? ascii_lower(text) : map_case(text, icu::CaseMap::utf8ToLower);
}

std::string upper(std::string_view text)
{
    return map_case(text, icu::CaseMap::utf8ToUpper);
}

std::string ascii_lower(std::string_view text)
{
    std::string lowered{text};
    // A word of bytes at a time, as a scan lowers the head of every mail: without its high bit no byte carries into
    // the next, from 'A' on the byte plus 0x3F reaches 0x80, and from beyond 'Z' the byte plus 0x25 does.
    constexpr std::uint64_t ones = 0x0101'0101'0101'0101U;
    constexpr std::uint64_t high = 0x8080'8080'8080'8080U;
    std::size_t offset = 0;
    for (; lowered.size() - offset >= word_bytes; offset += word_bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, lowered.data() + offset, word_bytes);
        const auto low = word & ~high;
        // Each capital leaves 0x80 in its byte. Testing ~word keeps out bytes of longer
        // characters: 0xC3 without its high bit is 0x43, which would pass for 'C'.
        const auto capitals = (low + (0x3F * ones)) & ~(low + (0x25 * ones)) & ~word & high;
        // Two places down, 0x80 becomes 0x20, the bit between the cases: 0x41 turns into 0x61.
        word |= capitals >> 2;
        std::memcpy(lowered.data() + offset, &word, word_bytes);
    }
    for (; offset < lowered.size(); ++offset)
        lowered[offset] = ascii_lower(lowered[offset]);
    return lowered;
}

std::string ascii_upper(std::string_view text)
{
    std::string raised{text};
    for (char& byte : raised)
        if (byte >= 'a' && byte <= 'z')
            byte = static_cast<char>(byte - 'a' + 'A');
    return raised;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    // Bytes outside ASCII have to match exactly, so "É" and "é" differ.
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // What follows the last separator is added even when empty, so an empty text gives one empty
    // piece.
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> found;
    for (text = trim_start(text); !text.empty(); text = trim_start(text)) {
        std::size_t end = 0;
        // Decoding moves next past the space that ends the word, so end trails it: for "ab cd"
        // next stops at 3 and end at 2. The trimmed text begins with a non-space, so end is above
        // 0 and the outer loop advances.
        for (std::size_t next = 0; next < text.size() && !is_space(next_character(text, next));)
            end = next;
        found.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return found;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string replaced;
    // An empty from would be found at 0 forever. Replacements are not searched again: "aa" to "a"
    // turns "aaa" into "aa".
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

std::string replace_controls(std::string_view text, std::string_view with)
{
    std::string replaced;
    for (std::size_t offset = 0; offset < text.size();) {
        // Tabs and line breaks count as controls too. Other characters are encoded anew, so bad
        // sequences come out as U+FFFD.
        if (const char32_t character = next_character(text, offset); is_control(character))
            replaced += with;
        else
            append(replaced, character);
    }
    return replaced;
}

} // namespace keldora::text
