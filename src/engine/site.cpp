/*
 * Joins the configured site and a path into an address, or gives none.
 */
#include "engine/site.hpp"

#include "base/environment.hpp"
#include "base/text.hpp"

#include <fmt/core.h>

namespace keldora::engine::offers {

std::optional<std::string> site_url(std::string_view path)
{
    const auto given = base::environment("KELDORA_SITE_URL");
    // A variable that isn't valid UTF-8 counts as unset, and the build's address is used.
    auto site = text::trim(given && text::is_valid_utf8(*given) ? given->c_str() : KELDORA_SITE_URL);
    while (site.ends_with('/'))
        site.remove_suffix(1);
    if (!site.starts_with("https://"))
        return std::nullopt;
    return fmt::format("{}/api/{}", site, path);
}

} // namespace keldora::engine::offers
