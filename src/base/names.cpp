/*
 * Searches a name table for an exact match, whose index `from_name` casts to the enumerator.
 */
#include "base/names.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace keldora {

Result<std::size_t> position_of_name(std::string_view name, std::span<const std::string_view> known)
{
    if (const auto found = std::ranges::find(known, name); found != known.end())
        return static_cast<std::size_t>(found - known.begin());
    // The separator carries the inner backticks, so two names read `trial` or `subscription`.
    if (known.size() <= 2)
        return fail("unknown variant `{}`, expected `{}`", name, fmt::join(known, "` or `"));
    return fail("unknown variant `{}`, expected one of `{}`", name, fmt::join(known, "`, `"));
}

} // namespace keldora
