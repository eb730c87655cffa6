#pragma once

#include "base/result.hpp"

namespace keldora::helper {

/// Tells every running widget to read the snapshot again. There need be none.
[[nodiscard]] Result<> reload_widgets();

} // namespace keldora::helper
