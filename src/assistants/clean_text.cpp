/*
 * Rebuilds a text character by character, dropping invisible ones and turning each blank into a
 * space, until the limit is used up.
 */
#include "assistants/clean_text.hpp"

#include "base/text.hpp"

namespace keldora::assistants {
namespace {

bool is_invisible(char32_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

bool is_blank(char32_t c)
{
    return text::is_control(c) || text::is_space(c);
}

} // namespace

std::string clean_text(std::string_view text, std::size_t limit)
{
    std::string clean;
    for (std::size_t offset = 0; offset < text.size() && limit > 0;) {
        if (const char32_t character = text::next_character(text, offset); !is_invisible(character)) {
            text::append(clean, is_blank(character) ? ' ' : character);
            // Dropped characters don't count towards the limit. Trimming comes last, so the result
            // may be shorter than the limit.
            --limit;
        }
    }
    return std::string{text::trim(clean)};
}

} // namespace keldora::assistants
