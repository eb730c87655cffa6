#include "store/pages.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace keldora::store::pages {
namespace {

constexpr std::string_view file_magic{"SQLite format 3\0", 16};
constexpr std::size_t smallest_page = 512;
constexpr std::size_t largest_page = 65536;
/// The file format lets no page be smaller, whatever its reserved bytes.
constexpr std::size_t smallest_usable = 480;

/// Its lowest bit tells whether the log's checksums read words big-endian.
constexpr std::uint32_t log_magic = 0x377f0682;
constexpr std::uint32_t log_version = 3007000;
constexpr std::size_t log_header_size = 32;
constexpr std::size_t frame_header_size = 24;

/// Enough pages to tell the page size of a file whose header is lost, read whichever size is tried.
constexpr std::size_t guessed_from = std::size_t{8} << 20;

bool is_page_size(std::size_t size)
{
    return size >= smallest_page && size <= largest_page && (size & (size - 1)) == 0;
}

/// Up to `size` bytes from `offset`, fewer where the file ends.
std::size_t read_at(const FileDescriptor& file, std::uint64_t offset, std::size_t size, std::string& into)
{
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const auto got = ::pread(file.get(), into.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::uint32_t read_u32_little(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t byte = 4; byte-- > 0;)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + byte]);
    return value;
}

struct Checksum {
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    bool operator==(const Checksum&) const = default;
};

/// The log's running checksum, carried on over `bytes`, whose length is a multiple of eight.
Checksum carry(Checksum sums, std::string_view bytes, bool big_endian)
{
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const auto word = [&](std::size_t offset) {
            return big_endian ? read_u32(bytes, offset) : read_u32_little(bytes, offset);
        };
        sums.first += word(at) + sums.second;
        sums.second += word(at + 4) + sums.first;
    }
    return sums;
}

Checksum stored_checksum(std::string_view bytes, std::size_t at)
{
    return {read_u32(bytes, at), read_u32(bytes, at + 4)};
}

/// What the log's last whole commit holds.
struct Log {
    std::size_t page_size = 0;
    PageNumber page_count = 0;
    std::map<PageNumber, std::uint64_t> frames;
};

/// Frames count from the log's start up to the first one that is torn, of an earlier use of the log (its salt
/// differs) or breaks the chain of checksums; of those, only what a commit closed is the database.
std::optional<Log> read_log(const FileDescriptor& file, const Limits& limits)
{
    std::string header;
    if (!file || read_at(file, 0, log_header_size, header) < log_header_size)
        return std::nullopt;
    const auto magic = read_u32(header, 0);
    Log log{.page_size = read_u32(header, 8)};
    if ((magic | 1U) != (log_magic | 1U) || read_u32(header, 4) != log_version || !is_page_size(log.page_size))
        return std::nullopt;
    const bool big_endian = (magic & 1U) != 0;
    auto sums = carry({}, std::string_view{header}.substr(0, 24), big_endian);
    if (sums != stored_checksum(header, 24))
        return std::nullopt;

    std::map<PageNumber, std::uint64_t> uncommitted;
    std::string frame;
    const auto frame_size = frame_header_size + log.page_size;
    for (std::uint64_t at = log_header_size; !limits.reached(); at += frame_size) {
        if (read_at(file, at, frame_size, frame) < frame_size)
            break;
        const PageNumber number = read_u32(frame, 0);
        if (number == 0 || read_u32(frame, 8) != read_u32(header, 16) || read_u32(frame, 12) != read_u32(header, 20))
            break;
        sums = carry(sums, std::string_view{frame}.substr(0, 8), big_endian);
        sums = carry(sums, std::string_view{frame}.substr(frame_header_size), big_endian);
        if (sums != stored_checksum(frame, 16))
            break;
        uncommitted.insert_or_assign(number, at + frame_header_size);
        if (const PageNumber pages = read_u32(frame, 4); pages != 0) {
            for (const auto& [page, offset] : uncommitted)
                log.frames.insert_or_assign(page, offset);
            uncommitted.clear();
            log.page_count = pages;
        }
    }
    if (log.page_count == 0)
        return std::nullopt;
    return log;
}

/// The page size and the bytes kept back at each page's end, as a readable header gives them.
std::optional<std::pair<std::size_t, std::size_t>> page_size_in(std::string_view header)
{
    if (header.size() < header_size || !header.starts_with(file_magic))
        return std::nullopt;
    const std::size_t size = read_u16(header, 16) == 1 ? largest_page : read_u16(header, 16);
    const std::size_t reserved = static_cast<std::uint8_t>(header[20]);
    if (!is_page_size(size) || size - reserved < smallest_usable)
        return std::nullopt;
    return std::pair{size, reserved};
}

bool has_tree_page_shape(std::string_view page, PageNumber number, std::size_t usable)
{
    const auto header = tree_header(page, number, usable);
    if (!header)
        return false;
    const auto cells_from = header->pointers_at + std::size_t{2} * header->cells;
    for (std::size_t cell = 0; cell < header->cells; ++cell)
        if (const std::size_t at = read_u16(page, header->pointers_at + 2 * cell); at < cells_from || at >= usable)
            return false;
    return true;
}

/// Under the right page size most pages of a database are b-tree pages whose cells lie where they should;
/// under a smaller one their cells lie past the page's end, and under a larger one there are fewer pages.
std::size_t guess_page_size(const FileDescriptor& file, std::size_t file_size)
{
    std::size_t best = 4096;
    std::size_t most = 0;
    std::string page;
    for (std::size_t size = smallest_page; size <= largest_page; size *= 2) {
        std::size_t parsed = 0;
        for (std::size_t offset = 0; offset < std::min(file_size, guessed_from); offset += size)
            if (read_at(file, offset, size, page) == size &&
                has_tree_page_shape(page, static_cast<PageNumber>(offset / size + 1), size))
                ++parsed;
        if (parsed > most) {
            most = parsed;
            best = size;
        }
    }
    return best;
}

} // namespace

std::uint16_t read_u16(std::string_view bytes, std::size_t at)
{
    if (at + 2 > bytes.size())
        return 0;
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[at]) << 8) |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}

std::uint32_t read_u32(std::string_view bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    std::uint32_t value = 0;
    for (std::size_t byte = 0; byte < 4; ++byte)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + byte]);
    return value;
}

std::optional<TreeHeader> tree_header(std::string_view page, PageNumber number, std::size_t usable)
{
    const std::size_t at = number == 1 ? header_size : 0;
    if (page.size() < at + 12 || usable > page.size())
        return std::nullopt;
    TreeHeader header{.type = static_cast<TreeHeader::Type>(page[at]), .cells = read_u16(page, at + 3)};
    switch (header.type) {
    case TreeHeader::Type::index_interior:
    case TreeHeader::Type::table_interior:
        header.pointers_at = at + 12;
        header.right = read_u32(page, at + 8);
        break;
    case TreeHeader::Type::index_leaf:
    case TreeHeader::Type::table_leaf: header.pointers_at = at + 8; break;
    default: return std::nullopt;
    }
    if (header.pointers_at + std::size_t{2} * header.cells > usable)
        return std::nullopt;
    return header;
}

std::optional<PageFile> PageFile::open(const std::filesystem::path& file, const Limits& limits)
{
    PageFile pages;
    auto opened = FileDescriptor::open(file, O_RDONLY);
    struct stat status{};
    if (!opened || ::fstat(opened->get(), &status) != 0)
        return std::nullopt;
    pages.file_ = std::move(*opened);
    pages.file_size_ = static_cast<std::size_t>(status.st_size);

    std::string header;
    read_at(pages.file_, 0, header_size, header);
    const auto stated = page_size_in(header);
    if (auto log = FileDescriptor::open(file.string() + "-wal", O_RDONLY))
        pages.log_ = std::move(*log);
    auto log = read_log(pages.log_, limits);
    // A log written for pages of another size can't belong to this file.
    if (log && stated && log->page_size != stated->first)
        log.reset();

    pages.page_size_ = stated ? stated->first : log ? log->page_size : guess_page_size(pages.file_, pages.file_size_);
    pages.usable_size_ = pages.page_size_ - (stated ? stated->second : 0);
    const auto in_file = (pages.file_size_ + pages.page_size_ - 1) / pages.page_size_;
    auto count = std::min<std::size_t>(in_file, std::numeric_limits<PageNumber>::max());
    if (log) {
        // The commit says how many pages the database has, though only those in the file or the log exist.
        count = std::min<std::size_t>(log->page_count, std::max<std::size_t>(count, log->frames.rbegin()->first));
        pages.logged_ = std::move(log->frames);
    }
    pages.page_count_ = static_cast<PageNumber>(count);

    // The log may hold a newer first page, and with it the header that tells of the free pages.
    std::string first;
    const auto first_states = pages.read(1, first) ? page_size_in(first) : std::nullopt;
    pages.has_header_ = first_states && first_states->first == pages.page_size_;
    return pages;
}

bool PageFile::read(PageNumber number, std::string& page) const
{
    if (number == 0 || number > page_count_)
        return false;
    if (const auto logged = logged_.find(number); logged != logged_.end())
        return read_at(log_, logged->second, page_size_, page) == page_size_;
    const auto offset = std::uint64_t{number - 1} * page_size_;
    if (offset >= file_size_)
        return false;
    // A page that the file's end cuts through may still hold the cells nearest its start.
    const auto got = read_at(file_, offset, page_size_, page);
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(got), page.end(), '\0');
    return true;
}

} // namespace keldora::store::pages
