#pragma once

#include "base/result.hpp"

namespace keldora::app {

/// Opens the desktop's own pane for notifications. Where none is known, the error tells the user to.
[[nodiscard]] Result<> open_notification_settings();

} // namespace keldora::app
