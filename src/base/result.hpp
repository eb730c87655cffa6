#pragma once

/// Errors are values. Unless a module needs to tell kinds of failure apart, the error is simply the
/// sentence that the user reads.

#include <fmt/core.h>
#include <tl/expected.hpp>

#include <string>
#include <type_traits>
#include <utility>

namespace keldora {

template <class T = void, class E = std::string>
using Result = tl::expected<T, E>;

/// A failure to return: `return fail("The sign-in took too long. Try again.");`
template <class E>
[[nodiscard]] tl::unexpected<E> fail(E error)
{
    return tl::unexpected<E>{std::move(error)};
}

[[nodiscard]] inline tl::unexpected<std::string> fail(const char* text)
{
    return tl::unexpected<std::string>{text};
}

template <class First, class... Rest>
[[nodiscard]] tl::unexpected<std::string> fail(fmt::format_string<First, Rest...> text, First&& first, Rest&&... rest)
{
    return fail(fmt::format(text, std::forward<First>(first), std::forward<Rest>(rest)...));
}

namespace detail {

template <class T, class E>
T take_value(Result<T, E>& result)
{
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace detail
} // namespace keldora

/// The value of a `Result`, or an early return of its error: `const auto trial = TRY(get_trial(store, id));`
///
/// Don't use it inside a braced initializer: g++ does not destroy the members made before it.
#define TRY(...) KELDORA_TRY(KELDORA_JOIN(tried_, __COUNTER__), __VA_ARGS__)

// NOLINTBEGIN(bugprone-macro-parentheses): `result` is a name, not an expression.
#define KELDORA_TRY(result, ...)                                                                                       \
    __extension__({                                                                                                    \
        auto result = (__VA_ARGS__);                                                                                   \
        if (!result)                                                                                                   \
            return ::keldora::fail(std::move(result.error()));                                                         \
        ::keldora::detail::take_value(result);                                                                         \
    })
// NOLINTEND(bugprone-macro-parentheses)
#define KELDORA_JOIN(a, b) KELDORA_JOIN_EXPANDED(a, b)
#define KELDORA_JOIN_EXPANDED(a, b) a##b
