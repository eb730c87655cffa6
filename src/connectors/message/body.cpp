/*
 * Picks the text kept of a mail from its plain and HTML parts, cut to the size limit, while the
 * links are sought in the whole HTML.
 */
#include "connectors/message/body.hpp"

#include "base/text.hpp"
#include "connectors/message/html.hpp"
#include "connectors/message/links.hpp"

namespace keldora::message {
namespace {

constexpr std::size_t longest_stub = 199;

} // namespace

Body body_text(std::optional<std::string_view> plain, std::optional<std::string_view> html)
{
    if (plain && text::trim(*plain).size() > longest_stub)
        return {cut_text(*plain), https_links(html.value_or(""))};

    auto body = html_to_text(html.value_or(""));
    // Short plain text is still used when the HTML is missing or yields no text.
    if (plain && body.text.empty())
        body.text = cut_text(*plain);
    return body;
}

Body html_to_text(std::string_view html)
{
    return {cut_text(visible_text(html, most_text_bytes)), https_links(html)};
}

std::string cut_text(std::string_view text)
{
    return std::string{text::first_bytes(text, most_text_bytes)};
}

} // namespace keldora::message
