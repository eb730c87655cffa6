#pragma once

/// Arithmetic that stops at the ends of the range. Amounts come from mail, so any value can turn up.

#include <cmath>
#include <cstdint>
#include <limits>

namespace keldora::saturating {

inline constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();

[[nodiscard]] constexpr std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? lowest : highest;
    return sum;
}

[[nodiscard]] constexpr std::int64_t multiply(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? lowest : highest;
    return product;
}

/// The nearest integer, halves away from zero; 0 for what is not a number.
[[nodiscard]] inline std::int64_t round(double value)
{
    if (std::isnan(value))
        return 0;
    if (std::abs(value) >= 0x1p63)
        return value < 0 ? lowest : highest;
    return std::llround(value);
}

} // namespace keldora::saturating
