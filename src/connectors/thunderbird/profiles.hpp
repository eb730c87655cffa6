#pragma once

/// Finding the folders of mail in Thunderbird's profiles.

#include "connectors/source_error.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace keldora::thunderbird {

using Roots = std::vector<std::filesystem::path>;

/// How an account keeps its folders: each in one file, or each message in a file of its own.
enum class Storage { mbox, maildir };

struct MailFile {
    /// The mbox file, or the directory of a folder whose messages have a file each.
    std::filesystem::path path;
    /// Names the folder in the cursor. Under the first root it is the path from there; under the others
    /// the whole path, because their profiles may have the same names.
    std::string key;
    std::filesystem::path profile; ///< The folder of the profile whose mail it holds.
    /// The name of the account's folder, as "imap.gmail-1.com" or "Local Folders". It is no host: a second
    /// account on the same host has a folder named otherwise.
    std::string server;
    Storage storage = Storage::mbox;
};

/// The folders that are read, root by root and sorted by path. A folder that links lead to more than
/// once is listed once.
[[nodiscard]] std::vector<MailFile> mail_files(const Roots& roots);

[[nodiscard]] bool has_mail(const Roots& roots);

/// Whether an account keeps its mail in a way that neither folders of one file nor files of one message
/// are: its folders are not found, and the user should hear why.
[[nodiscard]] bool has_unreadable_storage(const Roots& roots);

/// Why `mail_files` found nothing, in the user's words.
[[nodiscard]] connectors::SourceError no_folders(const Roots& roots);

} // namespace keldora::thunderbird
