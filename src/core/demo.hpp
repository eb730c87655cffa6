#pragma once

/// The sample data and the fixed moment of `keldora --demo`.

#include "core/settings.hpp"
#include "core/source.hpp"
#include "core/trial.hpp"

#include <vector>

namespace keldora::demo {

inline constexpr Day today{std::chrono::year{2026} / 12 / 19};
inline constexpr UtcMoment now = as_utc(at(today, time_of_day(10, 0)));

/// Six running trials and eleven cancelled ones.
[[nodiscard]] std::vector<Trial> trials();
[[nodiscard]] std::vector<Trial> subscriptions();
[[nodiscard]] std::vector<Source> sources();
[[nodiscard]] Settings settings();

} // namespace keldora::demo
