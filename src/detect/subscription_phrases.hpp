#pragma once

/// The vocabulary of receipts and renewals. Each list is a file in data/subscriptions/.

#include "base/pattern.hpp"

namespace keldora::subs {

using pattern::Pattern;

extern const Pattern PERIOD_WORDS;       ///< Its four groups are week, quarter, year and month.
extern const Pattern SUBSCRIPTION_WORDS; ///< A subscription, a membership or a plan.
extern const Pattern RENEWAL_WORDS;      ///< It renews, or there is a next payment.
extern const Pattern PAYMENT_WORDS;      ///< A payment was made.
extern const Pattern PAYMENT_FAILED;     ///< A payment could not be taken.
extern const Pattern PRICE_CHANGE;       ///< The price is changing.
extern const Pattern FREE_PLAN;          ///< The plan costs nothing.
extern const Pattern PROMOTION;          ///< An invitation to subscribe.
extern const Pattern ONE_OFF;            ///< A single purchase, a booking or a refund.
extern const Pattern ENDED;              ///< The subscription is over.
extern const Pattern TAX_LINE;           ///< Before an amount that is not the price.
extern const Pattern TOTAL_LINE;         ///< Before the total.
extern const Pattern AMOUNT_WORDS;       ///< Before a price.
extern const Pattern NEXT_WORDS;         ///< Before the day of the next charge.

} // namespace keldora::subs
