#include "store/btree.hpp"

#include <algorithm>
#include <array>
#include <bit>

namespace keldora::store::pages {
namespace {

struct Varint {
    std::uint64_t value = 0;
    std::size_t length = 0; ///< 0 when it runs past the end.
};

/// Seven bits a byte while the high bit is set, and all eight of a ninth.
Varint read_varint(std::string_view bytes, std::size_t at)
{
    Varint read;
    while (read.length < 9 && at + read.length < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + read.length]);
        if (++read.length == 9)
            return {(read.value << 8) | byte, read.length};
        read.value = (read.value << 7) | (byte & 0x7fU);
        if ((byte & 0x80U) == 0)
            return read;
    }
    return {};
}

/// The bytes of a value of serial type `type`, if the type is one.
std::optional<std::uint64_t> size_of(std::uint64_t type)
{
    constexpr std::array<std::uint64_t, 12> fixed{0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type == 10 || type == 11)
        return std::nullopt;
    return type < 12 ? fixed.at(type) : (type - 12) / 2;
}

Value read_value(std::string_view bytes, std::uint64_t type)
{
    switch (type) {
    case 0: return std::nullopt;
    case 8: return std::int64_t{0};
    case 9: return std::int64_t{1};
    case 7: {
        std::uint64_t bits = 0;
        for (const char byte : bytes)
            bits = (bits << 8) | static_cast<std::uint8_t>(byte);
        return std::bit_cast<double>(bits);
    }
    default: break;
    }
    if (type >= 12)
        return type % 2 == 1 ? Value{std::string{bytes}} : Value{Blob{std::string{bytes}}};
    // Two's complement of one to eight bytes, the first of which carries the sign.
    std::uint64_t bits = static_cast<std::uint8_t>(bytes.front()) >= 0x80 ? ~std::uint64_t{0} : 0;
    for (const char byte : bytes)
        bits = (bits << 8) | static_cast<std::uint8_t>(byte);
    return static_cast<std::int64_t>(bits);
}

/// How much of a record of `size` bytes its cell holds, the rest running on to pages of its own.
std::uint64_t held_in_cell(std::uint64_t size, std::uint64_t usable, bool table)
{
    const std::uint64_t most = table ? usable - 35 : ((usable - 12) * 64 / 255) - 23;
    if (size <= most)
        return size;
    const std::uint64_t least = ((usable - 12) * 32 / 255) - 23;
    const std::uint64_t spread = least + (size - least) % (usable - 4);
    return spread <= most ? spread : least;
}

} // namespace

std::optional<std::vector<Value>> read_record(std::string_view payload)
{
    const auto header = read_varint(payload, 0);
    if (header.length == 0 || header.value < header.length || header.value > payload.size())
        return std::nullopt;
    std::vector<std::uint64_t> types;
    for (std::size_t at = header.length; at < header.value;) {
        const auto type = read_varint(payload.substr(0, header.value), at);
        if (type.length == 0)
            return std::nullopt;
        types.push_back(type.value);
        at += type.length;
    }
    std::vector<Value> values;
    values.reserve(types.size());
    std::uint64_t at = header.value;
    for (const auto type : types) {
        const auto size = size_of(type);
        if (!size || *size > payload.size() - at)
            return std::nullopt;
        values.push_back(read_value(payload.substr(at, *size), type));
        at += *size;
    }
    return values;
}

TreeReader::TreeReader(const PageFile& file, const Limits& limits, std::size_t largest_record)
    : file_{file}, limits_{limits}, largest_record_{largest_record}, taken_(std::size_t{file.page_count()} + 1)
{}

void TreeReader::walk(PageNumber root, bool table, const TakeRow& take)
{
    std::vector<PageNumber> waiting{root};
    while (!waiting.empty() && !limits_.reached()) {
        const auto number = waiting.back();
        waiting.pop_back();
        if (!in_range(number) || taken_[number] || !file_.read(number, page_))
            continue;
        const auto header = tree_header(page_, number, file_.usable_size());
        if (!header || header->is_table() != table)
            continue;
        if (header->is_leaf()) {
            taken_[number] = offer_rows(*header, take);
            continue;
        }
        // A page is taken on the way down, so that a damaged pointer to an ancestor leads nowhere.
        taken_[number] = true;
        // Each entry of an index lies on one page only, interior pages too.
        if (!table)
            offer_rows(*header, take);
        // No tree has more pages waiting than the file has pages.
        if (waiting.size() + header->cells + 1 > taken_.size())
            continue;
        // Last to first, so that the rows come in their order.
        waiting.push_back(header->right);
        for (std::size_t cell = header->cells; cell-- > 0;)
            waiting.push_back(read_u32(page_, read_u16(page_, header->pointers_at + 2 * cell)));
    }
}

void TreeReader::pass_over_free_pages()
{
    if (!file_.has_header() || !file_.read(1, page_))
        return;
    for (PageNumber trunk = read_u32(page_, 32); in_range(trunk) && !taken_[trunk] && !limits_.reached();) {
        taken_[trunk] = true;
        if (!file_.read(trunk, page_))
            return;
        const auto leaves = std::min<std::size_t>(read_u32(page_, 4), file_.usable_size() / 4 - 2);
        for (std::size_t leaf = 0; leaf < leaves; ++leaf)
            if (const auto number = read_u32(page_, 8 + 4 * leaf); in_range(number))
                taken_[number] = true;
        trunk = read_u32(page_, 0);
    }
}

void TreeReader::offer_lost(const TakeRow& table_row, const TakeRow& index_row)
{
    for (PageNumber number = 1; in_range(number) && !limits_.reached(); ++number) {
        if (taken_[number] || !file_.read(number, page_))
            continue;
        if (const auto header = tree_header(page_, number, file_.usable_size()))
            taken_[number] = offer_rows(*header, header->is_table() ? table_row : index_row);
    }
}

bool TreeReader::offer_rows(const TreeHeader& header, const TakeRow& take)
{
    if (header.type == TreeHeader::Type::table_interior)
        return false;
    // The cells lie after their offsets, and offsets that point elsewhere are damage.
    const auto cells_from = header.pointers_at + std::size_t{2} * header.cells;
    bool kept = false;
    for (std::size_t cell = 0; cell < header.cells && !limits_.reached(); ++cell) {
        const std::size_t at = read_u16(page_, header.pointers_at + 2 * cell);
        if (at < cells_from || at >= file_.usable_size())
            continue;
        if (const auto row = read_cell(at, header))
            kept = take(*row) || kept;
    }
    return kept;
}

std::optional<Row> TreeReader::read_cell(std::size_t at, const TreeHeader& header)
{
    const std::string_view cells = std::string_view{page_}.substr(0, file_.usable_size());
    if (header.type == TreeHeader::Type::index_interior)
        at += 4; // the child's page number
    const auto size = read_varint(cells, at);
    if (size.length == 0)
        return std::nullopt;
    at += size.length;
    Row row;
    if (header.is_table()) {
        const auto rowid = read_varint(cells, at);
        if (rowid.length == 0)
            return std::nullopt;
        row.rowid = static_cast<std::int64_t>(rowid.value);
        at += rowid.length;
    }
    if (size.value > largest_record_)
        return std::nullopt;
    const auto payload = read_payload(at, size.value, header.is_table());
    if (!payload)
        return std::nullopt;
    auto values = read_record(*payload);
    if (!values)
        return std::nullopt;
    row.values = std::move(*values);
    return row;
}

std::optional<std::string> TreeReader::read_payload(std::size_t at, std::uint64_t size, bool table)
{
    const std::uint64_t usable = file_.usable_size();
    const auto here = held_in_cell(size, usable, table);
    const bool runs_on = here < size;
    if (at + here + (runs_on ? 4 : 0) > usable)
        return std::nullopt;

    std::string payload = page_.substr(at, here);
    auto next = runs_on ? read_u32(page_, at + here) : PageNumber{0};
    // A chain that loops, or ends early, runs out of the pages that its record's length allows.
    for (auto pages = (size - here + usable - 5) / (usable - 4); payload.size() < size; --pages) {
        if (pages == 0 || !in_range(next) || !file_.read(next, overflow_))
            return std::nullopt;
        const auto part = std::min<std::uint64_t>(size - payload.size(), usable - 4);
        payload.append(overflow_, 4, part);
        next = read_u32(overflow_, 0);
    }
    return payload;
}

} // namespace keldora::store::pages
