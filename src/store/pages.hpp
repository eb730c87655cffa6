#pragma once

/// The pages of a database file, read by hand and never by SQLite, so that a damaged file gives what it still
/// holds and nothing that it holds can run. The file's log, where the latest changes may wait, is laid over it
/// up to the log's last whole commit.

#include "base/files.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace keldora::store::pages {

using PageNumber = std::uint32_t;

/// When reading has to end: on a stop request, or once the time it may take is up.
struct Limits {
    std::stop_token stop;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

    [[nodiscard]] bool reached() const { return stop.stop_requested() || std::chrono::steady_clock::now() >= deadline; }
};

/// Big-endian numbers, as the file writes them; zero past the end of `bytes`.
[[nodiscard]] std::uint16_t read_u16(std::string_view bytes, std::size_t at);
[[nodiscard]] std::uint32_t read_u32(std::string_view bytes, std::size_t at);

/// Where page 1's b-tree begins, after the file's header.
inline constexpr std::size_t header_size = 100;

/// The header of a b-tree page.
struct TreeHeader {
    enum class Type : std::uint8_t {
        index_interior = 0x02,
        table_interior = 0x05,
        index_leaf = 0x0a,
        table_leaf = 0x0d
    };

    Type type = Type::table_leaf;
    std::uint16_t cells = 0;
    std::size_t pointers_at = 0; ///< Where the cells' offsets begin, two bytes each.
    PageNumber right = 0;        ///< The last child of an interior page.

    [[nodiscard]] bool is_leaf() const { return type == Type::index_leaf || type == Type::table_leaf; }
    [[nodiscard]] bool is_table() const { return type == Type::table_interior || type == Type::table_leaf; }
};

/// The header of the page numbered `number`, if it has one whose cell offsets lie within its first `usable`
/// bytes. The cells themselves may still be damaged.
[[nodiscard]] std::optional<TreeHeader> tree_header(std::string_view page, PageNumber number, std::size_t usable);

/// The pages of one file as its last commit left them. It holds one page at a time, never the whole file.
class PageFile {
public:
    /// Nothing when the file can't be opened at all.
    [[nodiscard]] static std::optional<PageFile> open(const std::filesystem::path& file, const Limits& limits);

    [[nodiscard]] std::size_t page_size() const { return page_size_; }
    /// The bytes of a page that cells may use; the rest is reserved.
    [[nodiscard]] std::size_t usable_size() const { return usable_size_; }
    [[nodiscard]] PageNumber page_count() const { return page_count_; }
    /// Whether the file's header could be read, so that what it says of the free pages holds.
    [[nodiscard]] bool has_header() const { return has_header_; }

    /// Fills `page` with the page's bytes, zeros where the file ends early. False for a page that isn't there.
    [[nodiscard]] bool read(PageNumber number, std::string& page) const;

private:
    PageFile() = default;

    FileDescriptor file_;
    FileDescriptor log_;
    std::size_t file_size_ = 0;
    std::size_t page_size_ = 4096;
    std::size_t usable_size_ = 4096;
    PageNumber page_count_ = 0;
    bool has_header_ = false;
    /// Where in the log each page's latest committed copy begins.
    std::map<PageNumber, std::uint64_t> logged_;
};

} // namespace keldora::store::pages
