/*
 * Defines the patterns that tell receipts and renewals apart from other mail, each built from a
 * word list embedded in the program. They are constant-initialised, so they can be used during the
 * start-up of other files without regard to order.
 */
#include "detect/subscription_phrases.hpp"

#include "detect/embedded.hpp"
#include "detect/phrases.hpp"

namespace keldora::subs {

using phrases::list;

// The order of the groups in this list carries meaning: the group that matched is turned into the
// billing period.
constinit const Pattern PERIOD_WORDS{list<detect::embedded::period_words>};
constinit const Pattern SUBSCRIPTION_WORDS{list<detect::embedded::subscription_words>};
constinit const Pattern RENEWAL_WORDS{list<detect::embedded::renewal_words>};
constinit const Pattern PAYMENT_WORDS{list<detect::embedded::payment_words>};
constinit const Pattern PAYMENT_FAILED{list<detect::embedded::payment_failed>};
constinit const Pattern PRICE_CHANGE{list<detect::embedded::price_change>};
constinit const Pattern FREE_PLAN{list<detect::embedded::free_plan>};
constinit const Pattern PROMOTION{list<detect::embedded::promotion>};
constinit const Pattern ONE_OFF{list<detect::embedded::one_off>};
constinit const Pattern ENDED{list<detect::embedded::ended>};
constinit const Pattern TAX_LINE{list<detect::embedded::tax_line>};
constinit const Pattern TOTAL_LINE{list<detect::embedded::total_line>};
constinit const Pattern AMOUNT_WORDS{list<detect::embedded::amount_words>};
constinit const Pattern NEXT_WORDS{list<detect::embedded::next_words>};

} // namespace keldora::subs
