#include "connectors/thunderbird/identities.hpp"

#include "base/files.hpp"
#include "base/text.hpp"

#include <optional>

namespace keldora::thunderbird {
namespace {

/// Profiles keep a few dozen kilobytes of preferences; a file far larger is no profile's.
constexpr std::size_t most_preference_bytes = 16 << 20;

/// The JavaScript string that `rest` starts with, after blanks, and what follows it.
std::optional<std::string> string_at(std::string_view& rest)
{
    rest = text::trim_start(rest);
    if (!rest.starts_with('"'))
        return std::nullopt;
    std::string value;
    for (std::size_t at = 1; at < rest.size(); ++at) {
        if (rest[at] == '"') {
            rest.remove_prefix(at + 1);
            return value;
        }
        if (rest[at] == '\\' && at + 1 < rest.size())
            ++at;
        value += rest[at];
    }
    return std::nullopt;
}

std::optional<std::string> identity_address(std::string_view line)
{
    constexpr std::string_view call = "user_pref(";
    line = text::trim(line);
    if (!line.starts_with(call))
        return std::nullopt;
    line.remove_prefix(call.size());
    const auto name = string_at(line);
    if (!name || !name->starts_with("mail.identity.") || !name->ends_with(".useremail"))
        return std::nullopt;
    line = text::trim_start(line);
    if (!line.starts_with(','))
        return std::nullopt;
    line.remove_prefix(1);
    auto address = string_at(line);
    if (!address || !text::contains(*address, "@"))
        return std::nullopt;
    return text::lower(text::valid_utf8(text::trim(*address)));
}

} // namespace

std::vector<std::string> identity_addresses(std::string_view preferences)
{
    std::vector<std::string> addresses;
    for (const auto line : text::split(preferences, '\n'))
        if (auto address = identity_address(line))
            addresses.push_back(std::move(*address));
    return addresses;
}

std::vector<std::string> profile_addresses(const std::filesystem::path& profile)
{
    return identity_addresses(files::read(profile / "prefs.js", most_preference_bytes).value_or(""));
}

} // namespace keldora::thunderbird
