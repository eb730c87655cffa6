#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "core/trial.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora {

/// An amount of one currency. Add and multiply amounts with base/saturating.hpp.
struct Money {
    std::int64_t minor = 0; ///< Cents or pence; whole yen.
    std::string currency;

    /// From an object or a pair. The code is taken as it stands.
    [[nodiscard]] static Result<Money> deserialize(const Json& json);

    bool operator==(const Money&) const = default;
};

void to_json(Json& json, const Money& money);

namespace money {

/// With the code in upper case.
[[nodiscard]] Money from_minor(std::int64_t minor, std::string_view currency);

/// The record's price, when it has both an amount and a currency.
[[nodiscard]] std::optional<Money> of_trial(const Trial& trial);

/// Three capital letters, whether or not a currency has them.
[[nodiscard]] bool is_currency_code(std::string_view code);

/// The number of minor digits: 0 or 2.
[[nodiscard]] int decimals(std::string_view currency);
/// The minor units in one major unit: 1 or 100.
[[nodiscard]] int minor_per_major(std::string_view currency);

/// For people: €12, $0.05, CHF 12.50.
[[nodiscard]] std::string format(const Money& money);

/// One sum for each currency, the largest number first. Currencies are never converted.
[[nodiscard]] std::vector<Money> totals(std::span<const Money> amounts);

} // namespace money
} // namespace keldora
