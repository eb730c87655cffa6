#include "connectors/thunderbird/mbox.hpp"

#include "base/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace keldora::thunderbird {
namespace {

constexpr std::string_view separator = "From ";
constexpr std::size_t buffer_size = 262'144;
constexpr std::size_t largest_message = 2'097'152;
constexpr std::chrono::seconds settling_time{10};

/// The lines of a stretch of a file, each with its line feed.
class Lines {
public:
    Lines(int file, std::uint64_t from, std::uint64_t to) : file_{file}, read_{from}, end_{to} {}

    /// Valid until the next call; empty at the end. Of an endless line, only the start is kept.
    IoResult<std::string_view> next()
    {
        if (const auto end = unread_.find('\n'); end != std::string_view::npos)
            return take(end + 1);

        joined_ = take(unread_.size());
        for (bool whole = false; !whole && TRY(refill());) {
            const auto end = unread_.find('\n');
            whole = end != std::string_view::npos;
            const auto piece = take(whole ? end + 1 : unread_.size());
            if (joined_.size() < largest_message)
                joined_ += piece;
        }
        return joined_;
    }

    /// Where the next line starts.
    [[nodiscard]] std::uint64_t position() const { return read_ - unread_.size(); }

private:
    std::string_view take(std::size_t count)
    {
        const auto taken = unread_.substr(0, count);
        unread_.remove_prefix(count);
        return taken;
    }

    IoResult<bool> refill()
    {
        const auto wanted = std::min<std::uint64_t>(buffer_.size(), end_ - read_);
        const auto count = TEMP_FAILURE_RETRY(::pread(file_, buffer_.data(), wanted, static_cast<off_t>(read_)));
        if (count < 0)
            return fail_with_errno();
        unread_ = {buffer_.data(), static_cast<std::size_t>(count)};
        read_ += count;
        return count > 0;
    }

    int file_;
    std::uint64_t read_;
    std::uint64_t end_;
    std::string buffer_ = std::string(buffer_size, '\0');
    std::string_view unread_;
    std::string joined_; ///< A line that did not lie in the buffer whole.
};

bool is_header_line(std::string_view line)
{
    const auto end = std::ranges::find_if_not(
        line, [](char byte) { return text::is_ascii_letter(byte) || text::is_ascii_digit(byte) || byte == '-'; });
    return end != line.begin() && end != line.end() && *end == ':';
}

/// A "From " line after an empty one. Only the next line tells whether it starts a message or a sentence.
struct PossibleStart {
    std::uint64_t offset;
    std::size_t message_size; ///< Of the open message, without this line.
};

} // namespace

IoResult<Mbox> Mbox::open(const std::filesystem::path& path)
{
    Mbox mbox;
    mbox.file_ = TRY(FileDescriptor::open(path, O_RDONLY));
    struct stat status{};
    if (::fstat(mbox.file_.get(), &status) != 0)
        return fail_with_errno();
    mbox.size_ = status.st_size;
    if (const auto second = from_unix_seconds(status.st_mtim.tv_sec))
        mbox.modified_ = *second + Duration{status.st_mtim.tv_nsec / 1000};
    return mbox;
}

std::uint64_t Mbox::resume_point(std::uint64_t offset) const
{
    if (offset >= size_)
        return offset == size_ ? offset : 0;
    std::array<char, separator.size()> start{};
    const auto count = ::pread(file_.get(), start.data(), start.size(), static_cast<off_t>(offset));
    return count > 0 && std::ranges::equal(start, separator) ? offset : 0;
}

IoResult<std::uint64_t> Mbox::read(std::uint64_t offset, UtcMoment now, const Receiver& receive) const
{
    Lines lines{file_.get(), offset, size_};
    std::string message;
    bool is_open = false;
    bool after_blank = true;
    std::optional<PossibleStart> start;

    for (;;) {
        const auto position = lines.position();
        const auto line = TRY(lines.next());
        if (line.empty())
            break;

        if (start && is_header_line(line)) {
            if (is_open) {
                offset = start->offset;
                if (!receive({message.data(), start->message_size}, offset))
                    return offset;
            }
            message.clear();
            is_open = true;
        }
        start.reset();
        if (after_blank && line.starts_with(separator))
            start = {position, message.size()};
        after_blank = line == "\n" || line == "\r\n";
        if (is_open && message.size() < largest_message)
            message += line;
    }

    // A time in the future says nothing, and waiting for it could take years.
    const bool settled = !modified_ || *modified_ > now || now - *modified_ >= settling_time;
    if (!is_open || !settled || lines.position() < size_)
        return offset;
    receive(message, size_);
    return size_;
}

} // namespace keldora::thunderbird
