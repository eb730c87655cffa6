#pragma once

/// WebDriver's way into the pages, for tests/journeys. In any build but the tests' it is not there.

#include <webkit2/webkit2.h>

#include <functional>

namespace keldora::automation {

/// Whether the program has been started for a driver.
[[nodiscard]] bool is_wanted();

/// Lets a driver connect, if one is wanted. It is given `first_view` when it asks for a window.
void allow(WebKitWebContext* context, std::function<WebKitWebView*()> first_view);

} // namespace keldora::automation
