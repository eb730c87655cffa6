#pragma once

/// The rows that a database file's b-trees hold, read from its pages: cells, records, and the pages that a
/// long record runs on into.

#include "store/pages.hpp"

#include <functional>
#include <variant>
#include <vector>

namespace keldora::store::pages {

struct Blob {
    std::string bytes;
};

/// A column's value as the file holds it. Text is as Keldora writes it, UTF-8.
using Value = std::variant<std::nullopt_t, std::int64_t, double, std::string, Blob>;

/// A row of a table, or an entry of an index or of a table without rowids, whose `rowid` is 0.
struct Row {
    std::int64_t rowid = 0;
    std::vector<Value> values;
};

/// Offered the rows of a page one by one, and says whether it keeps each.
using TakeRow = std::function<bool(const Row&)>;

/// Reads the b-trees of one file, each page for one tree at most, one page and one row at a time.
class TreeReader {
public:
    /// A record longer than `largest_record` is passed over unread.
    TreeReader(const PageFile& file, const Limits& limits, std::size_t largest_record);

    /// Offers the rows of the tree whose root is `root`, a table's or else an index's. A leaf of which no
    /// row is kept is left to `offer_lost`: a damaged parent may point at another tree's page.
    void walk(PageNumber root, bool table, const TakeRow& take);

    /// Leaves the free pages alone, if the file's header can say which they are.
    void pass_over_free_pages();

    /// Offers the rows of each page that no walk took, a table's to `table_row` and an index's to `index_row`.
    void offer_lost(const TakeRow& table_row, const TakeRow& index_row);

private:
    /// Offers the rows of the page held, and says whether any was kept.
    bool offer_rows(const TreeHeader& header, const TakeRow& take);
    [[nodiscard]] std::optional<Row> read_cell(std::size_t at, const TreeHeader& header);
    /// A record's bytes: those in the cell, then those on the pages after it.
    [[nodiscard]] std::optional<std::string> read_payload(std::size_t at, std::uint64_t size, bool table);
    [[nodiscard]] bool in_range(PageNumber number) const { return number != 0 && number < taken_.size(); }

    const PageFile& file_;
    Limits limits_;
    std::size_t largest_record_;
    std::vector<bool> taken_;
    std::string page_;
    std::string overflow_;
};

/// The columns of a record, if its header and the values it announces fit within it.
[[nodiscard]] std::optional<std::vector<Value>> read_record(std::string_view payload);

} // namespace keldora::store::pages
