#include "connectors/message/verdicts.hpp"

#include "base/text.hpp"
#include "connectors/message/hops.hpp"
#include "connectors/message/mime.hpp"

#include <algorithm>
#include <optional>

namespace keldora::message {
namespace {

/// The authserv-id, in lower case, with which a verdict begins: "mx.google.com" of "mx.google.com; dkim=pass …". None
/// when it begins with a result, as Microsoft writes them.
std::optional<std::string> server_named(std::string_view value)
{
    const auto first = text::trim(value.substr(0, value.find(';')));
    const auto name = first.substr(0, std::min(first.find_first_of(" \t\r\n("), first.size()));
    if (name.empty() || text::contains(first, "="))
        return std::nullopt;
    return text::ascii_lower(name);
}

bool is_one_of(std::span<const std::string> list, std::string_view wanted)
{
    return std::ranges::find(list, wanted) != list.end();
}

} // namespace

std::vector<std::string> own_verdicts(const Headers& headers, std::span<const std::string> provider_ids)
{
    const auto& fields = headers.fields();
    const auto is_verdict = [](const Headers::Field& field) {
        return text::equal_ignoring_ascii_case(field.name, "Authentication-Results");
    };
    std::vector<std::string> verdicts;
    // Without any, the hops need not be read.
    if (std::ranges::none_of(fields, is_verdict))
        return verdicts;
    const auto entry = way_in(fields);
    std::vector<std::string> servers_seen;
    bool first = true;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (!is_verdict(fields[index]))
            continue;
        const auto server = server_named(fields[index].value);
        bool counts = index < entry;
        // A provider's own stands above whatever the sender wrote under its name.
        if (server && !is_one_of(servers_seen, *server)) {
            counts = counts || is_one_of(provider_ids, *server);
            servers_seen.push_back(*server);
        }
        // Without a name, only the place tells the provider's from the sender's.
        counts = counts || (first && !server && is_one_of(provider_ids, ""));
        first = false;
        if (counts)
            verdicts.push_back(mime::header_text(text::trim(fields[index].value)));
    }
    return verdicts;
}

} // namespace keldora::message
