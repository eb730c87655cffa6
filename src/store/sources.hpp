#pragma once

#include "core/source.hpp"
#include "store/store.hpp"

#include <vector>

namespace keldora::store {

/// Every source, in order of id.
[[nodiscard]] StoreResult<std::vector<Source>> list_sources(Store& store);

/// Adds a source, or renews the one of that kind and account, which keeps its cursor. Gives its id.
[[nodiscard]] StoreResult<SourceId> upsert_source(Store& store, SourceKind kind, std::string_view display_name,
                                                  std::string_view account, const Json& config);

/// Writes what a scan changes: cursor, state, last scan, last error and config. A removed source stays removed.
[[nodiscard]] StoreResult<> update_source(Store& store, const Source& source);

[[nodiscard]] StoreResult<> delete_source(Store& store, SourceId id);

} // namespace keldora::store
