#include "connectors/message/character_references.hpp"

#include "base/text.hpp"
#include "connectors/embedded.hpp"

#include <cstdint>
#include <span>
#include <unordered_map>

namespace keldora::message {
namespace {

/// The character with that number, or U+FFFD when there is none. Nothing when `digits` is no number.
std::optional<std::string> numbered(std::string_view digits, int base)
{
    std::uint32_t number = 0; // Stays 0 when it is too large.
    const auto* const end = digits.data() + digits.size();
    if (digits.empty() || std::from_chars(digits.data(), end, number, base).ptr != end) // NOLINT(*-data-usage)
        return std::nullopt;
    std::string character;
    text::append(character, number == 0 ? text::replacement_character : number);
    return character;
}

/// What a line of the table writes as "2268+20D2". None when one of its numbers is no number.
std::optional<std::string> characters(std::string_view code_points)
{
    std::string characters;
    for (const auto code_point : text::split(code_points, '+')) {
        const auto character = numbered(code_point, 16);
        if (!character)
            return std::nullopt;
        characters += *character;
    }
    return characters;
}

std::unordered_map<std::string_view, std::string> read_names()
{
    std::unordered_map<std::string_view, std::string> names;
    for (const auto line : text::split(connectors::embedded::character_references(), '\n')) {
        const auto fields = text::split(line, ' ');
        // A line that can't be read leaves its names unknown, and so written out, rather than wrong.
        const auto meant = line.starts_with('#') ? std::nullopt : characters(fields.front());
        if (!meant)
            continue;
        for (const auto name : std::span{fields}.subspan(1))
            names[name] += *meant;
    }
    return names;
}

std::optional<std::string> named(std::string_view name)
{
    static const auto names = read_names();
    const auto found = names.find(name);
    return found == names.end() ? std::nullopt : std::optional{found->second};
}

std::optional<std::string> meaning(std::string_view name)
{
    if (name.starts_with("#x") || name.starts_with("#X"))
        return numbered(name.substr(2), 16);
    return name.starts_with('#') ? numbered(name.substr(1), 10) : named(name);
}

} // namespace

std::optional<Reference> reference_at(std::string_view html)
{
    std::size_t end = html.starts_with("&#") ? 2 : 1;
    while (end < html.size() && (text::is_ascii_letter(html[end]) || text::is_ascii_digit(html[end])))
        ++end;
    if (end == html.size() || html[end] != ';')
        return std::nullopt;
    auto text = meaning(html.substr(1, end - 1));
    return text ? std::optional{Reference{std::move(*text), end + 1}} : std::nullopt;
}

} // namespace keldora::message
