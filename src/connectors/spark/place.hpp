#pragma once

#include "connectors/mail_source.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace keldora::spark {

/// Where the walk through Spark's mail stands. It goes forward in windows of two weeks, and lists
/// each page by page, first the normal search and then the Trash. Once it has reached the present,
/// every scan lists the last three days again. Days are those of UTC.
struct Place {
    struct Seen {
        std::string key;
        Day day;
    };

    Day start;
    bool trash = false;
    std::uint32_t page = 1;
    std::vector<Seen> seen; ///< Mail already taken that a search may list again.

    /// The place that the cursor holds, or else the beginning of the look-back.
    [[nodiscard]] static Place from_cursor(const connectors::Cursor& cursor, Reach reach, Day today);
    [[nodiscard]] std::string to_cursor() const;

    /// The tool's arguments for listing this page.
    [[nodiscard]] std::vector<std::string> search_arguments(Day today) const;

    /// Moves on from this page. False when that was the last one for now.
    bool advance(bool page_was_empty, Day today);
};

} // namespace keldora::spark
