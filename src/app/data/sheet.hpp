#pragma once

/// The user's records as a CSV file that a spreadsheet program opens without asking.

#include "core/trial.hpp"

#include <string>
#include <vector>

namespace keldora::app::sheet {

/// Whether the user writes 9,99. Spreadsheet programs then expect semicolons between the cells.
[[nodiscard]] bool locale_has_decimal_comma();

/// All but the dismissed: subscriptions before trials, the running before the others, then by name.
[[nodiscard]] std::string write(std::vector<Trial> trials, bool comma);

} // namespace keldora::app::sheet
