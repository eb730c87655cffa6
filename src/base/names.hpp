#pragma once

/// Enumerations that are stored and sent as words. Beside the enumeration stands its table, in the
/// order of its values:
///
///     constexpr Names<2> names(TrialKind) { return {"trial", "subscription"}; }

#include "base/result.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace keldora {

template <std::size_t Count>
using Names = std::array<std::string_view, Count>;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E value) { names(value); };

/// Where `name` stands in `known`, or an error that lists what would have been accepted.
[[nodiscard]] Result<std::size_t> position_of_name(std::string_view name, std::span<const std::string_view> known);

template <NamedEnum E>
[[nodiscard]] constexpr std::string_view name_of(E value)
{
    return names(value)[static_cast<std::size_t>(value)];
}

template <NamedEnum E>
[[nodiscard]] Result<E> from_name(std::string_view name)
{
    return static_cast<E>(TRY(position_of_name(name, names(E{}))));
}

} // namespace keldora
