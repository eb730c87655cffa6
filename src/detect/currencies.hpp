#pragma once

/// Which currency a sign or a word means, and how its amounts are written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::prices {

/// The currency that a sender's country suggests for "$" or "dinar"; empty when it suggests none.
[[nodiscard]] std::string_view currency_of_sender(std::string_view address);

/// The code for a sign, a code or an Arabic name. Several countries share a name, and `hint` chooses.
[[nodiscard]] std::string currency_named(std::string_view written, std::string_view hint);

/// In minor units; none when there is no digit, or too many.
[[nodiscard]] std::optional<std::int64_t> parse_amount(std::string_view amount, std::string_view currency);

} // namespace keldora::prices
