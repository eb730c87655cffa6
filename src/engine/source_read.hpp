#pragma once

/// What one read does to its source's row. Each step starts from the row as it is stored, so
/// whatever else has changed in it meanwhile stays.

#include "connectors/source_error.hpp"
#include "core/reach.hpp"
#include "core/source.hpp"
#include "store/store.hpp"

#include <optional>

namespace keldora::engine {

/// One read of a source, from its cursor to its end.
struct SourceRead {
    Source source;
    Reach reach = Reach::trials;
};

namespace scan {

[[nodiscard]] store::StoreResult<std::optional<Source>> find_source(store::Store& store, SourceId id);

/// A cursor that was reached without looking for subscriptions is forgotten once they are wanted.
[[nodiscard]] store::StoreResult<SourceRead> prepare_read(store::Store& store, Source source);

/// A note, such as of a message passed over, outlives the reads that succeed after it.
[[nodiscard]] store::StoreResult<> record_outcome(store::Store& store, Source source,
                                                  const connectors::SourceResult<>& outcome, UtcMoment now);

/// Once the user has seen it. False when there was none.
bool forget_note(Source& source);

} // namespace scan
} // namespace keldora::engine
