#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldora::engine::offers {

/// The address of `path` ("offers", "feedback") at the maker's web service. The site is
/// `KELDORA_SITE_URL` of the environment, else of the build; none unless that is an https address.
[[nodiscard]] std::optional<std::string> site_url(std::string_view path);

} // namespace keldora::engine::offers
