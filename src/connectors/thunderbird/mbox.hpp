#pragma once

#include "base/calendar.hpp"
#include "base/files.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace keldora::thunderbird {

/// Of a message, no more is kept: what matters stands near its start, and a few attachments can make it far larger.
inline constexpr std::size_t largest_message = 2'097'152;

/// Whether the line is one that Thunderbird puts before each message: "From ", a sender or "-", and the
/// time as in "Mon Dec 28 09:00:00 2026", perhaps with a zone. Mail brought in from elsewhere has the
/// sender's address in place of the "-".
[[nodiscard]] bool is_separator(std::string_view line);

/// A file of messages, each after a separator line, as large as it was when it was opened. Thunderbird
/// may be writing to it all the while: nothing is locked.
class Mbox {
public:
    /// Takes a message and the offset at which it ends, and says whether to go on.
    using Receiver = std::function<bool(std::string_view message, std::uint64_t end)>;

    [[nodiscard]] static IoResult<Mbox> open(const std::filesystem::path& path);

    [[nodiscard]] std::uint64_t size() const { return size_; }

    /// `offset` if it is still the start of a message or the end of the file. Otherwise the file has
    /// been compacted, and the answer is 0.
    [[nodiscard]] std::uint64_t resume_point(std::uint64_t offset) const;

    /// Hands on the messages from `offset` on, each cut at about 2 MiB, and gives the end of the last
    /// one. The file's last message is held back while it may still be growing.
    [[nodiscard]] IoResult<std::uint64_t> read(std::uint64_t offset, UtcMoment now, const Receiver& receive) const;

private:
    FileDescriptor file_;
    std::uint64_t size_ = 0;
    std::optional<UtcMoment> modified_;
};

} // namespace keldora::thunderbird
