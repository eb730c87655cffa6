#pragma once

/// The texts that the views share.

#include "core/snapshot.hpp"

namespace keldora::widget {

/// As it is written in Ireland, whatever the user's locale: €1,214, US$14.50.
[[nodiscard]] std::string money_text(const Money& money);

/// The first two currencies, joined by a plus; €0 for none.
[[nodiscard]] std::string total(std::span<const Money> amounts);

/// "Today", "1 day left", "2 days left".
[[nodiscard]] std::string days_caption(std::int64_t days);

/// What opens the application at that trial.
[[nodiscard]] std::string link(const Snapshot::Trial& trial);

} // namespace keldora::widget
