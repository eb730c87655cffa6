/*
 * Collects https links by searching forward for a fixed mark and cutting off the front of the view
 * after each find. Both readers let `target_at` measure how far a link reaches, but HTML links
 * must also sit between quotes in an href, while plain ones end wherever the target does. The
 * results are copies, so they may outlive the text.
 */
#include "connectors/message/links.hpp"

#include "base/text.hpp"

namespace keldora::message {
namespace {

constexpr std::string_view scheme = "https://";
constexpr std::string_view quotes = "\"'";
constexpr std::size_t most_links = 60;
constexpr std::size_t most_characters = 2'000;

/// What follows a link's scheme: up to white space, one of `stops`, or the greatest length.
std::string_view target_at(std::string_view rest, std::string_view stops)
{
    std::size_t end = 0;
    for (std::size_t count = 0; count < most_characters && end < rest.size(); ++count) {
        auto next = end;
        // ASCII letters and digits skip the costlier decoding. Any other character is stepped over
        // whole, so the limit counts characters, not bytes, and never cuts one in half.
        if (text::is_ascii_letter(rest[end]) || text::is_ascii_digit(rest[end]))
            ++next;
        else if (stops.find(rest[end]) != std::string_view::npos || text::is_space(text::next_character(rest, next)))
            break;
        end = next;
    }
    return rest.substr(0, end);
}

/// Takes `ending`, in any case, off the end of `text` if it is there.
bool drop_ending(std::string_view& text, std::string_view ending)
{
    // The size is compared first, because the subtraction after it would wrap around for a shorter
    // text.
    if (text.size() < ending.size() ||
        !text::equal_ignoring_ascii_case(text.substr(text.size() - ending.size()), ending))
        return false;
    text.remove_suffix(ending.size());
    return true;
}

/// Whether the text ends in `href="https`, however that is spaced and quoted.
bool ends_in_href(std::string_view before)
{
    // Reads backwards from "://": `href = "https` loses `https`, the quote, the spaces, `=`, the
    // spaces and `href`, in that order.
    if (!drop_ending(before, "https") || !(drop_ending(before, "\"") || drop_ending(before, "'")))
        return false;
    before = text::trim_end(before);
    if (!drop_ending(before, "="))
        return false;
    before = text::trim_end(before);
    if (!drop_ending(before, "href"))
        return false;
    auto end = before.size();
    // The name must begin here: `xhref` and `_href` are refused, a space or the start of the text
    // is not.
    return before.empty() || (!before.ends_with('_') && !text::is_alphanumeric(text::previous_character(before, end)));
}

} // namespace

std::vector<std::string> https_links(std::string_view html)
{
    // Searching for the rare "://" and looking back is much faster than trying every "h".
    constexpr std::string_view mark = "://";
    std::vector<std::string> links;
    for (auto at = html.find(mark); at != std::string_view::npos && links.size() < most_links; at = html.find(mark)) {
        auto end = at + mark.size();
        if (ends_in_href(html.substr(0, at))) {
            const auto target = target_at(html.substr(end), quotes);
            const auto quote = end + target.size();
            // A target that ended at white space, at the greatest length or at the end of the text
            // has no quote after it, and is dropped rather than kept cut short.
            if (!target.empty() && quote < html.size() && quotes.find(html[quote]) != std::string_view::npos) {
                // Stepping back over the scheme stays within the text, since `ends_in_href` has
                // just found "https" before the mark.
                const auto link = html.substr(end - scheme.size(), scheme.size() + target.size());
                links.push_back(text::replace_all(link, "&amp;", "&"));
                end = quote + 1;
            }
        }
        html.remove_prefix(end);
    }
    return links;
}

std::vector<std::string> written_links(std::string_view plain)
{
    std::vector<std::string> links;
    for (auto at = plain.find(scheme); at != std::string_view::npos && links.size() < most_links;
         at = plain.find(scheme)) {
        const auto target = target_at(plain.substr(at + scheme.size()), "<>\"'()[]");
        const auto link = plain.substr(at, scheme.size() + target.size());
        if (!target.empty())
            links.emplace_back(link.substr(0, link.find_last_not_of(".,;") + 1));
        // The full length is removed, trimmed punctuation included. Even an empty target removes
        // the scheme, so the loop always moves on.
        plain.remove_prefix(at + link.size());
    }
    return links;
}

} // namespace keldora::message
