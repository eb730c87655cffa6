#include "connectors/message/html.hpp"

#include "base/text.hpp"
#include "connectors/message/character_references.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace keldora::message {
namespace {

constexpr auto nowhere = std::string_view::npos;

constexpr std::string_view hiding_tags[] = {"head", "style", "script", "template"};
constexpr std::string_view separating_tags[] = {"td", "tr", "div", "table", "p",  "br", "th",
                                                "li", "h1", "h2",  "h3",    "h4", "h5", "h6"};
/// What may stand in a head. Any other element, the body's first one, ends a head that was never closed.
constexpr std::string_view head_tags[] = {"html",  "head",   "title",    "meta",     "link",     "base",
                                          "style", "script", "noscript", "template", "basefont", "bgsound"};

bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

bool starts_with_name(std::string_view text, std::string_view name)
{
    return !text.empty() && text::ascii_lower(text.front()) == name.front() &&
           text::equal_ignoring_ascii_case(text.substr(0, name.size()), name);
}

/// Finds the ends of comments and of style, script and head elements.
class Blocks {
public:
    /// The length of the block that begins at the "<" with which `html` starts. None when it is no
    /// block, or one that never ends.
    std::optional<std::size_t> length_at(std::string_view html)
    {
        for (auto& kind : kinds_) {
            if (kind.unending || !opens(html.substr(1), kind.name))
                continue;
            if (const auto end = kind.name == comment ? comment_end(html) : element_end(html, kind.name))
                return end;
            kind.unending = true;
        }
        return std::nullopt;
    }

private:
    static constexpr std::string_view comment = "!--";

    struct Kind {
        std::string_view name;
        bool unending = false; ///< A search for its end has failed, so later ones would as well.
    };

    static bool opens(std::string_view tag, std::string_view name)
    {
        if (!starts_with_name(tag, name))
            return false;
        auto end = name.size();
        return name == comment || end == tag.size() ||
               (tag[end] != '_' && !text::is_alphanumeric(text::next_character(tag, end)));
    }

    static std::optional<std::size_t> comment_end(std::string_view html)
    {
        const auto closing = html.find("-->", 1 + comment.size());
        return closing == nowhere ? std::nullopt : std::optional{closing + 3};
    }

    static std::optional<std::size_t> element_end(std::string_view html, std::string_view name)
    {
        for (auto at = html.find("</"); at != nowhere; at = html.find("</", at + 2)) {
            if (!starts_with_name(html.substr(at + 2), name))
                continue;
            if (const auto rest = text::trim_start(html.substr(at + 2 + name.size())); rest.starts_with('>'))
                return html.size() - rest.size() + 1;
        }
        return std::nullopt;
    }

    std::array<Kind, 4> kinds_{{{"style"}, {"script"}, {"head"}, {comment}}};
};

std::string without_blocks(std::string_view html)
{
    std::string kept;
    kept.reserve(html.size());
    Blocks blocks;
    std::size_t copied = 0;
    for (auto at = html.find('<'); at != nowhere; at = html.find('<', std::max(at + 1, copied))) {
        if (const auto length = blocks.length_at(html.substr(at))) {
            kept.append(html, copied, at - copied).push_back(' ');
            copied = at + *length;
        }
    }
    return std::move(kept.append(html, copied));
}

struct Tag {
    std::string_view name;
    bool closing = false;
    bool has_attributes = false;
    bool self_closing = false;

    /// From what stands between "<" and ">".
    static Tag read(std::string_view inside)
    {
        const auto divides = [](char byte) { return is_blank(byte) || byte == '/'; };
        const auto start = std::ranges::find_if_not(inside, divides);
        const auto end = std::find_if(start, inside.end(), divides);
        return {.name = {start, end},
                .closing = std::find(inside.begin(), start, '/') != start,
                .has_attributes = !std::all_of(end, inside.end(), divides),
                .self_closing = inside.ends_with('/')};
    }

    [[nodiscard]] bool is(std::string_view other) const
    {
        return name.size() == other.size() && starts_with_name(name, other);
    }

    [[nodiscard]] bool is_one_of(std::span<const std::string_view> names) const
    {
        return std::ranges::any_of(names, [this](std::string_view other) { return is(other); });
    }
};

/// Collects words, with one space wherever white space or a tag stood between them.
class Writer {
public:
    void write(std::string_view piece)
    {
        if (in_head_ || in_hiding_element_)
            return;
        if (space_due_ && !text_.empty() && text_.back() != '\n')
            text_ += ' ';
        space_due_ = false;
        text_ += piece;
    }

    void separate() { space_due_ = true; }

    void obey(const Tag& tag)
    {
        if (in_head_ && !tag.closing && !tag.is_one_of(head_tags))
            in_head_ = false;
        if (!tag.has_attributes && (tag.is("br") || (tag.closing && tag.is("p")))) {
            space_due_ = false;
            write("\n");
        } else if (tag.is_one_of(separating_tags)) {
            separate();
        } else if (!tag.has_attributes && !tag.self_closing && tag.is_one_of(hiding_tags)) {
            (tag.is("head") ? in_head_ : in_hiding_element_) = !tag.closing;
        }
    }

    [[nodiscard]] std::size_t size() const { return text_.size(); }
    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    std::string text_;
    bool space_due_ = false;
    bool in_head_ = false; ///< Which the body's first element ends as well as its closing tag.
    bool in_hiding_element_ = false;
};

/// Whether the "<" with which `html` starts opens a tag or a comment. A browser shows any other as
/// text, as in "< 5 € a month".
bool opens_markup(std::string_view html)
{
    return html.starts_with('<') && html.size() > 1 &&
           (text::is_ascii_letter(html[1]) || html[1] == '/' || html[1] == '!' || html[1] == '?');
}

/// Passes on the tag, reference, white space or word that `html` starts with, and gives its length.
std::size_t convert_next(std::string_view html, Writer& writer)
{
    if (opens_markup(html)) {
        // Whole comments are gone by now, so this one runs to the end.
        const auto end = html.starts_with("<!--") ? nowhere : html.find('>');
        if (end == nowhere)
            return html.size();
        writer.obey(Tag::read(html.substr(1, end - 1)));
        return end + 1;
    }
    if (is_blank(html.front())) {
        writer.separate();
        return std::ranges::find_if_not(html, is_blank) - html.begin();
    }
    if (const auto reference = html.front() == '&' ? reference_at(html) : std::nullopt) {
        writer.write(reference->text);
        return reference->length;
    }
    const auto ends_word = [](char byte) { return is_blank(byte) || byte == '<' || byte == '&'; };
    const std::string_view word{html.begin(), std::find_if(html.begin() + 1, html.end(), ends_word)};
    writer.write(word);
    return word.size();
}

} // namespace

std::string visible_text(std::string_view html, std::size_t enough)
{
    const auto kept = without_blocks(html);
    Writer writer;
    for (std::string_view rest = kept; !rest.empty() && writer.size() <= enough;)
        rest.remove_prefix(convert_next(rest, writer));
    return writer.take();
}

} // namespace keldora::message
