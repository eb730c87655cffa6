#pragma once

/// Whose the mail of each Thunderbird folder is, and which server took it in: the server of the account that keeps
/// the folder, as the profile's settings name it; for Local Folders, the provider of the profile's addresses. An
/// account whose server no table knows is learned from its own oldest mail, which no stranger can add to any more.

#include "base/calendar.hpp"
#include "connectors/message/inbox.hpp"
#include "connectors/thunderbird/accounts.hpp"
#include "connectors/thunderbird/profiles.hpp"

#include <map>
#include <memory>
#include <span>

namespace keldora::thunderbird {

class Inboxes {
public:
    /// `files` are all the folders found, among which those of an account are sampled.
    Inboxes(std::span<const MailFile> files, UtcMoment now) : files_{files}, now_{now} {}

    [[nodiscard]] std::shared_ptr<const message::Inbox> of(const MailFile& file);

private:
    struct Profile {
        std::vector<std::string> addresses;
        std::vector<Account> accounts;
    };

    const Profile& profile(const std::filesystem::path& folder);
    [[nodiscard]] std::optional<message::Server> learned(const MailFile& file, const std::filesystem::path& account);

    std::span<const MailFile> files_;
    UtcMoment now_;
    std::map<std::filesystem::path, Profile> profiles_;
    std::map<std::pair<std::filesystem::path, std::filesystem::path>, std::shared_ptr<const message::Inbox>> inboxes_;
};

/// The folder of the account that keeps `file`, within its profile, as "ImapMail/imap.gmail-1.com".
[[nodiscard]] std::filesystem::path account_folder(const MailFile& file);

} // namespace keldora::thunderbird
