#pragma once

/// A profile's preferences, as Thunderbird writes them to its prefs.js.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldora::thunderbird {

using Preference = std::pair<std::string, std::string>;

/// The names and values of lines like `user_pref("mail.server.server1.type", "imap");`, in their order.
/// Preferences whose value is a number or a truth are left out: none that is read here is one.
[[nodiscard]] std::vector<Preference> text_preferences(std::string_view prefs_js);

/// Those of the profile's prefs.js; none when it can't be read.
[[nodiscard]] std::vector<Preference> profile_preferences(const std::filesystem::path& profile);

} // namespace keldora::thunderbird
