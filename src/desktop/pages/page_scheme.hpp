#pragma once

/// The address scheme under which the webviews find the built pages. It is not `keldora:`, which
/// any program or web page may open.

#include "desktop/pages/assets.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace keldora::page_scheme {

inline constexpr std::string_view origin = "keldora-page://app";

void serve(WebKitWebContext* context, Assets files);

} // namespace keldora::page_scheme
