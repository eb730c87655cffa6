#pragma once

/// Finding the mbox files in Thunderbird's profiles.

#include <filesystem>
#include <string>
#include <vector>

namespace keldora::thunderbird {

using Roots = std::vector<std::filesystem::path>;

struct MailFile {
    std::filesystem::path path;
    /// Names the file in the cursor. Under the first root it is the path from there; under the others
    /// the whole path, because their profiles may have the same names.
    std::string key;
    std::filesystem::path profile; ///< The folder of the profile whose mail it holds.
    /// The account's folder, which is named for its server's host; "Local Folders" for mail kept only here.
    std::string server;
};

/// The files of all folders that are read, root by root and sorted by path. A file that links lead
/// to more than once is listed once.
[[nodiscard]] std::vector<MailFile> mail_files(const Roots& roots);

[[nodiscard]] bool has_mail(const Roots& roots);

} // namespace keldora::thunderbird
