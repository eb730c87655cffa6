#pragma once

#include "base/json.hpp"
#include "store/store.hpp"

namespace keldora::engine {

/// The sheet that was open in the main window when Keldora quit, with what had been typed into it, as the page
/// wrote it: an object, or null for none. The page alone reads it.
[[nodiscard]] store::StoreResult<Json> load_open_sheet(store::Store& store);
/// Anything but an object, or one too large to be a sheet's, is kept as none.
[[nodiscard]] store::StoreResult<> save_open_sheet(store::Store& store, const Json& sheet);

} // namespace keldora::engine
