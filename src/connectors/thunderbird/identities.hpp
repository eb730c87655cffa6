#pragma once

/// Whose mail a Thunderbird profile holds: the addresses of its identities, which its preferences name.

#include "connectors/thunderbird/preferences.hpp"

#include <string>
#include <vector>

namespace keldora::thunderbird {

/// In lower case, from lines like `user_pref("mail.identity.id1.useremail", "ada@example.org");` of a profile's
/// prefs.js.
[[nodiscard]] std::vector<std::string> addresses_in(const std::vector<Preference>& preferences);

} // namespace keldora::thunderbird
