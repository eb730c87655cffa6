#pragma once

/// Short ways to write the values that tests need, and to print them when they differ.

#include "base/calendar.hpp"
#include "base/result.hpp"
#include "core/money.hpp"
#include "core/trial.hpp"

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace keldora {

void PrintTo(const Money& money, std::ostream* out);
void PrintTo(const Trial& trial, std::ostream* out);
void PrintTo(TimeOfDay time, std::ostream* out);

namespace test {

/// The value of a result that has to have one. A failure ends the test with its text.
template <class T, class E>
T must(Result<T, E> result)
{
    if (result)
        return detail::take_value(result);
    if constexpr (std::is_convertible_v<E, std::string>)
        throw std::runtime_error{std::string(result.error())};
    else if constexpr (requires { result.error().message(); })
        throw std::runtime_error{result.error().message()};
    else
        throw std::runtime_error{error_text(result.error())};
}

/// The text of a result's error, or "no error".
template <class T, class E>
std::string error_of(const Result<T, E>& result)
{
    if (result)
        return "no error";
    if constexpr (std::is_convertible_v<E, std::string>)
        return result.error();
    else
        return error_text(result.error());
}

/// 2026-12-19
[[nodiscard]] Day day(std::string_view text);
/// 2026-12-19 10:00
[[nodiscard]] LocalMoment local(std::string_view text);
[[nodiscard]] UtcMoment utc(std::string_view text);

[[nodiscard]] Money eur(std::int64_t minor);
[[nodiscard]] Money usd(std::int64_t minor);

/// An active record that was added by hand and has not been stored.
[[nodiscard]] Trial trial(std::string service, std::string_view ends_on, std::optional<Money> price = {});
[[nodiscard]] Trial subscription(std::string service, std::string_view ends_on, std::optional<Money> price = {},
                                 BillingPeriod period = BillingPeriod::monthly);

} // namespace test
} // namespace keldora

namespace std::chrono {

void PrintTo(keldora::Day day, std::ostream* out);
void PrintTo(keldora::LocalMoment moment, std::ostream* out);
void PrintTo(keldora::UtcMoment instant, std::ostream* out);

} // namespace std::chrono
