#pragma once

/// The layout of Apple Mail's folder: its stores, their mailboxes, and a file for each message.

#include "base/files.hpp"
#include "connectors/source_error.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::apple_mail {

/// The store in use: of the folders V9, V10 and so on, the one with the highest number.
[[nodiscard]] IoResult<std::optional<std::filesystem::path>> newest_store(const std::filesystem::path& root);

/// What to tell the user when Apple Mail's folder cannot be read.
[[nodiscard]] connectors::SourceError access_error(std::error_code error);

/// Finds the files of messages in one store, and remembers where each mailbox keeps them.
class MessageFiles {
public:
    explicit MessageFiles(std::filesystem::path store) : store_{std::move(store)} {}

    [[nodiscard]] std::optional<std::filesystem::path> find(const std::string& mailbox_url, std::int64_t row);

private:
    std::filesystem::path store_;
    std::map<std::string, std::vector<std::filesystem::path>> folders_;
};

/// The message in an .emlx file, which begins with a line that gives the message's length.
[[nodiscard]] std::optional<std::string_view> message_in(std::string_view emlx);

} // namespace keldora::apple_mail
