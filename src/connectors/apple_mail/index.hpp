#pragma once

/// Apple Mail's SQLite index of its messages. Even a reader writes beside such a file, so only a
/// private copy is ever opened, and that is removed at once.

#include "base/calendar.hpp"
#include "connectors/source_error.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace keldora::apple_mail {

struct Row {
    std::int64_t id = 0;
    std::optional<UtcMoment> received;
    std::string mailbox_url;
};

struct IndexQuery {
    std::int64_t after_row = 0;
    UtcMoment since;
    std::size_t most_rows = 0;

    std::vector<std::int64_t> retried_rows;
    UtcMoment retried_since;
};

/// Without deleted messages.
struct IndexRows {
    std::vector<Row> page;    ///< In the order of their ids.
    std::vector<Row> retried; ///< In the order they were asked for.
};

/// Asks a copy of the store's index, made in `work_folder`.
[[nodiscard]] connectors::SourceResult<IndexRows>
read_index(const std::filesystem::path& store, const std::filesystem::path& work_folder, const IndexQuery& query);

/// Deletes the copies that a crash has left behind.
void remove_index_copies(const std::filesystem::path& work_folder);

} // namespace keldora::apple_mail
