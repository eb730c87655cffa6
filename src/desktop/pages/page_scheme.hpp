#pragma once

/// The address scheme under which the webviews find the built pages. It is not `keldora:`, which
/// any program or web page may open.

#include "app/timing.hpp"
#include "desktop/pages/assets.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace keldora::page_scheme {

inline constexpr std::string_view origin = "keldora-page://app";

/// Each file that it serves is a line of the timing log, which shows what the pages fetch and when.
void serve(WebKitWebContext* context, assets::Assets files, const app::Timing& timing);

} // namespace keldora::page_scheme
