#pragma once

/// Whose mail a Thunderbird profile holds: the addresses of its identities, which its preferences name.

#include <filesystem>
#include <string>
#include <vector>

namespace keldora::thunderbird {

/// In lower case, from lines like `user_pref("mail.identity.id1.useremail", "ada@example.org");` of the
/// profile's prefs.js; none when it can't be read.
[[nodiscard]] std::vector<std::string> profile_addresses(const std::filesystem::path& profile);

} // namespace keldora::thunderbird
