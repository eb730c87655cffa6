#pragma once

/// UTF-8 text. Nothing here depends on the locale, and nothing fails on bytes that are not UTF-8:
/// each bad sequence counts as one U+FFFD.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::text {

inline constexpr char32_t replacement_character = U'\uFFFD';

/// The character that begins at `offset`, which is moved past it.
[[nodiscard]] char32_t next_character(std::string_view text, std::size_t& offset);
/// The character that ends at `offset`, which is moved to its start.
[[nodiscard]] char32_t previous_character(std::string_view text, std::size_t& offset);
void append(std::string& text, char32_t character);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);
/// Where the ASCII bytes from `offset` on end: at the first byte that is not ASCII, or at the end of the text.
[[nodiscard]] std::size_t end_of_ascii(std::string_view bytes, std::size_t offset);
/// The bytes with every bad sequence replaced by U+FFFD.
[[nodiscard]] std::string valid_utf8(std::string_view bytes);

[[nodiscard]] std::size_t count_characters(std::string_view text);
/// The nearest character boundary at or before `offset`; the text's size when `offset` lies beyond it.
[[nodiscard]] std::size_t floor_boundary(std::string_view text, std::size_t offset);
/// At most the first `count` bytes, without cutting a character.
[[nodiscard]] std::string_view first_bytes(std::string_view text, std::size_t count);
[[nodiscard]] std::string_view first_characters(std::string_view text, std::size_t count);

[[nodiscard]] bool is_space(char32_t character);
[[nodiscard]] bool is_control(char32_t character);
[[nodiscard]] bool is_alphabetic(char32_t character);
/// Drawn as nothing: a format character, such as a zero width or a tag, or a grapheme joiner or variation selector.
[[nodiscard]] bool is_invisible(char32_t character);
/// Alphabetic, or any kind of number.
[[nodiscard]] bool is_alphanumeric(char32_t character);

[[nodiscard]] std::string_view trim(std::string_view text);
[[nodiscard]] std::string_view trim_start(std::string_view text);
[[nodiscard]] std::string_view trim_end(std::string_view text);

/// Without any of the ASCII `characters` at either end.
[[nodiscard]] std::string_view strip(std::string_view text, std::string_view characters);

/// In compatibility composition (NFKC): "𝐍𝐞𝐭𝐟𝐥𝐢𝐱" and "ﬁ" become "Netflix" and "fi".
[[nodiscard]] std::string compatible(std::string_view text);
[[nodiscard]] std::string lower(std::string_view text);
[[nodiscard]] std::string upper(std::string_view text);
[[nodiscard]] std::string ascii_lower(std::string_view text);
[[nodiscard]] std::string ascii_upper(std::string_view text);
[[nodiscard]] bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

[[nodiscard]] constexpr bool is_ascii_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

[[nodiscard]] constexpr bool is_ascii_letter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

[[nodiscard]] constexpr char ascii_lower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

[[nodiscard]] constexpr bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/// Whether `text` is one of the words in a list.
[[nodiscard]] constexpr bool is_one_of(std::string_view text, std::initializer_list<std::string_view> list)
{
    for (const auto word : list)
        if (text == word)
            return true;
    return false;
}

/// The pieces between separators, empty ones included.
[[nodiscard]] std::vector<std::string_view> split(std::string_view text, char separator);
/// The pieces between runs of white space.
[[nodiscard]] std::vector<std::string_view> words(std::string_view text);
[[nodiscard]] std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
[[nodiscard]] std::string replace_controls(std::string_view text, std::string_view with);

/// The number that is the whole text, if it fits the type.
template <std::integral Number>
[[nodiscard]] std::optional<Number> parse_number(std::string_view text, int base = 10)
{
    Number number{};
    const auto* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base); // NOLINT(*-stringview-data-usage)
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return number;
}

} // namespace keldora::text
