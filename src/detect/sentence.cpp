#include "detect/sentence.hpp"

#include "base/text.hpp"

#include <re2/re2.h>

#include <algorithm>

namespace keldora::sentence {
namespace {

// These two tell capitals from small letters, so they are plain RE2 on the text as it stands.

const RE2& sentence_break()
{
    static const RE2 pattern{R"(\n|[a-zà-ü\p{Nd})][.!?] +\p{Lu})"
                             R"(|[\p{Arabic}\p{Devanagari}\p{Nd})][.!?] +[\p{Arabic}\p{Devanagari}])"
                             R"(|[\p{Arabic}\p{Devanagari}][.!?] +\p{Lu})"};
    return pattern;
}

const RE2& end_ahead()
{
    static const RE2 pattern{R"(^[.!?] +[\p{Lu}\p{Arabic}\p{Devanagari}])"};
    return pattern;
}

std::optional<pattern::Capture> next_break(std::string_view text, std::size_t from, std::size_t to)
{
    re2::StringPiece found;
    if (!sentence_break().Match(text, from, to, RE2::UNANCHORED, &found, 1))
        return std::nullopt;
    const std::size_t start = found.data() - text.data();
    return pattern::Capture{start, start + found.size(), text.substr(start, found.size())};
}

} // namespace

pattern::Window before(const pattern::Text& text, std::size_t start, std::size_t bytes)
{
    auto from = text::floor_boundary(text.str(), start - std::min(bytes, start));
    for (auto found = next_break(text.str(), from, start); found; found = next_break(text.str(), found->end, start)) {
        from = found->end;
        // A break ends with the first letter of the new sentence, which belongs to the window.
        if (found->text != "\n")
            std::ignore = text::previous_character(text.str(), from);
    }
    return text.window(from, start);
}

pattern::Window after(const pattern::Text& text, std::size_t end, std::size_t bytes)
{
    auto window = text.window(end, text::floor_boundary(text.str(), end + bytes));
    if (RE2::PartialMatch(window.str(), end_ahead()))
        window.end = end;
    else if (const auto found = next_break(text.str(), end, window.end))
        window.end = found->start + text::first_characters(found->text, 1).size();
    return window;
}

} // namespace keldora::sentence
