#pragma once

/// Adding a trial by typing one line: "Netflix 30 days 9,99 €".

#include "core/money.hpp"

#include <vector>

namespace keldora::quick {

/// As much of a trial as could be read from a line or a picture.
struct QuickGuess {
    std::optional<std::string> service;
    std::optional<Day> started_on;
    std::optional<Day> ends_on;
    std::optional<Money> price;
    std::optional<BillingPeriod> billing_period;
};

/// What is absent is left out.
void to_json(Json& json, const QuickGuess& guess);

[[nodiscard]] QuickGuess parse(std::string_view line, Day today);

/// Up to eight catalogue names that begin with what was typed, or have a word that does.
[[nodiscard]] std::vector<std::string> suggest(std::string_view typed);

} // namespace keldora::quick
