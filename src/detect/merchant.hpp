#pragma once

/// Receipts often come from a payment processor or an app store, on behalf of the real service.

#include "detect/mail_text.hpp"

namespace keldora::subs {

/// The service that a receipt is for.
[[nodiscard]] std::string merchant_name(const detect::Reading& reading);

/// Whether an App Store receipt says that what was bought renews, in any of the languages that the store writes.
[[nodiscard]] bool renews_in_the_app_store(const detect::Reading& reading);

/// The catalogue's service that a PayPal receipt names as its merchant, or null.
[[nodiscard]] const catalogue::Service* paid_through_wallet(const detect::Reading& reading);

} // namespace keldora::subs
