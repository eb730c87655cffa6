/*
 * Splits the raw message once, in the constructor, into views of names and values, which the
 * lookups then scan without regard to ASCII case. Text is copied only in starting_with, so the raw
 * bytes must outlive the object and the views it hands out.
 */
#include "connectors/message/headers.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

/// The first header of `rest` with all its lines, without the last line feed.
std::string_view first_header(std::string_view rest)
{
    auto end = rest.find('\n');
    // Needs a non-empty rest, or size() - 1 would wrap. A line feed before a space or tab
    // continues the header, so "A: b\n c\nD: e" gives "A: b\n c"; npos ends the loop too.
    while (end < rest.size() - 1 && (rest[end + 1] == ' ' || rest[end + 1] == '\t'))
        end = rest.find('\n', end + 1);
    return rest.substr(0, end);
}

} // namespace

Headers::Headers(std::string_view raw)
{
    auto rest = raw;
    while (!rest.empty() && !rest.starts_with('\n') && !rest.starts_with("\r\n")) {
        const auto header = first_header(rest);
        if (const auto colon = header.find(':'); colon != std::string_view::npos)
            fields_.push_back({text::trim_end(header.substr(0, colon)), header.substr(colon + 1)});
        // The last header may have no line feed, and remove_prefix must not go past the end.
        rest.remove_prefix(std::min(header.size() + 1, rest.size()));
    }
    block_ = raw.substr(0, raw.size() - rest.size());
    body_ = rest.empty() ? rest : rest.substr(rest.find('\n') + 1);
}

std::string_view Headers::last(std::string_view name) const
{
    const auto found = std::find_if(fields_.rbegin(), fields_.rend(), [name](const Field& field) {
        return text::equal_ignoring_ascii_case(field.name, name);
    });
    return found == fields_.rend() ? std::string_view{} : text::trim(found->value);
}

std::vector<std::string_view> Headers::all(std::string_view name) const
{
    std::vector<std::string_view> values;
    for (const Field& field : fields_)
        if (text::equal_ignoring_ascii_case(field.name, name))
            values.push_back(text::trim(field.value));
    return values;
}

std::string Headers::starting_with(std::string_view prefix) const
{
    std::string lines;
    // A name shorter than the prefix is compared whole, and so doesn't match.
    for (const auto& [name, value] : fields_)
        if (text::equal_ignoring_ascii_case(name.substr(0, prefix.size()), prefix))
            lines.append(name).append(":").append(value).append("\n");
    return lines;
}

} // namespace keldora::message
