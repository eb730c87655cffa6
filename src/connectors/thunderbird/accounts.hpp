#pragma once

/// The accounts of a Thunderbird profile, as its prefs.js describes them: the server of each, the folder that keeps
/// its mail, and the addresses of its identities. A folder is named for its server's host, but not always as that
/// host is: a second account on the same host gets "imap.gmail-1.com", and mail moved into Local Folders keeps no
/// host at all. So the host is read from the account's settings, never from the folder's name.

#include "connectors/thunderbird/preferences.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace keldora::thunderbird {

struct Account {
    std::string host;                   ///< Its server's, as "imap.gmail.com"; empty for Local Folders.
    std::filesystem::path folder;       ///< Of its mail, within the profile, as "ImapMail/imap.gmail-1.com".
    std::vector<std::string> addresses; ///< Of its identities and its user name, in lower case.
};

/// From lines like `user_pref("mail.server.server2.hostname", "imap.gmail.com");` and the account lines that join
/// servers and identities. `profile` is where the profile's folder is now, should its settings name it elsewhere.
[[nodiscard]] std::vector<Account> accounts_in(const std::vector<Preference>& preferences,
                                               const std::filesystem::path& profile);

} // namespace keldora::thunderbird
