#pragma once

#include "detect/finding.hpp"
#include "detect/mail_text.hpp"

namespace keldora::subs {

/// What the mail shows of a paid subscription: a receipt, a renewal, a failed payment, a new price or its end.
[[nodiscard]] std::optional<detect::Finding> find_subscription(const detect::Reading& reading);

} // namespace keldora::subs
