#include "connectors/thunderbird/mbox.hpp"

#include "base/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

namespace keldora::thunderbird {
namespace {

constexpr std::string_view separator = "From ";
constexpr std::size_t buffer_size = 262'144;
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

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> names)
{
    return std::ranges::find(names, word) != names.end();
}

bool is_number(std::string_view word, std::size_t fewest, std::size_t most)
{
    return word.size() >= fewest && word.size() <= most && std::ranges::all_of(word, text::is_ascii_digit);
}

/// "+0100", or a name such as "UTC".
bool is_zone(std::string_view word)
{
    if (word.size() == 5 && (word[0] == '+' || word[0] == '-'))
        return is_number(word.substr(1), 4, 4);
    return !word.empty() && word.size() <= 5 && std::ranges::all_of(word, text::is_ascii_letter);
}

/// "09:00:00", or "9:00".
bool is_time(std::string_view word)
{
    const auto parts = text::split(word, ':');
    return (parts.size() == 2 || parts.size() == 3) && is_number(parts[0], 1, 2) &&
           std::all_of(parts.begin() + 1, parts.end(), [](std::string_view part) { return is_number(part, 2, 2); });
}

bool is_header_line(std::string_view line)
{
    const auto end = std::ranges::find_if_not(
        line, [](char byte) { return text::is_ascii_letter(byte) || text::is_ascii_digit(byte) || byte == '-'; });
    return end != line.begin() && end != line.end() && *end == ':';
}

/// A separator line after an empty one or at the start. A body may hold one, as in mail forwarded with
/// its mbox line, so only a header line after it makes it the start of a message.
struct PossibleStart {
    std::uint64_t offset;
    std::size_t message_size; ///< Of the open message, without this line.
};

} // namespace

bool is_separator(std::string_view line)
{
    if (!line.starts_with(separator))
        return false;
    std::vector<std::string_view> words;
    for (const auto word : text::split(text::trim_end(line.substr(separator.size())), ' '))
        if (!word.empty())
            words.push_back(word);

    // Read from the end, since a sender's name may hold spaces.
    const auto take_last = [&](const auto& fits) {
        const bool taken = !words.empty() && fits(words.back());
        if (taken)
            words.pop_back();
        return taken;
    };
    take_last(is_zone);
    if (!take_last([](std::string_view word) { return is_number(word, 4, 4); }))
        return false;
    take_last(is_zone);
    return take_last(is_time) && take_last([](std::string_view word) { return is_number(word, 1, 2); }) &&
           take_last([](std::string_view word) {
               return is_one_of(word,
                                {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
           }) &&
           take_last([](std::string_view word) {
               return is_one_of(word, {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"});
           }) &&
           !words.empty();
}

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
        if (after_blank && is_separator(line))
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
