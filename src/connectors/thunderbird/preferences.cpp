#include "connectors/thunderbird/preferences.hpp"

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

std::optional<Preference> preference_in(std::string_view line)
{
    constexpr std::string_view call = "user_pref(";
    line = text::trim(line);
    if (!line.starts_with(call))
        return std::nullopt;
    line.remove_prefix(call.size());
    auto name = string_at(line);
    if (!name)
        return std::nullopt;
    line = text::trim_start(line);
    if (!line.starts_with(','))
        return std::nullopt;
    line.remove_prefix(1);
    auto value = string_at(line);
    if (!value)
        return std::nullopt;
    return Preference{std::move(*name), std::move(*value)};
}

} // namespace

std::vector<Preference> text_preferences(std::string_view prefs_js)
{
    std::vector<Preference> preferences;
    for (const auto line : text::split(prefs_js, '\n'))
        if (auto preference = preference_in(line))
            preferences.push_back(std::move(*preference));
    return preferences;
}

std::vector<Preference> profile_preferences(const std::filesystem::path& profile)
{
    return text_preferences(files::read(profile / "prefs.js", most_preference_bytes).value_or(""));
}

} // namespace keldora::thunderbird
