#pragma once

/// A folder that keeps each message in a file of its own: in cur/ once it has been written whole, in
/// tmp/ while it is being written. Such a folder is a directory where an mbox folder is a file.

#include "base/files.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace keldora::thunderbird {

struct MessageFile {
    /// What stays of the file's name while the message is there: flags after a colon come and go.
    std::string name;
    std::filesystem::path path;
};

/// Whether the directory is such a folder.
[[nodiscard]] bool is_maildir(const std::filesystem::path& folder);

/// The finished messages, in cur/ and, where another program put them, new/, by name. Fails when cur/
/// can't be listed.
[[nodiscard]] IoResult<std::vector<MessageFile>> message_files(const std::filesystem::path& folder);

/// The message, without a separator line before it, and cut at about 2 MiB as in an mbox folder. None
/// when the file can't be opened, as when it has just been moved.
[[nodiscard]] IoResult<std::optional<std::string>> read_message_file(const std::filesystem::path& file);

} // namespace keldora::thunderbird
