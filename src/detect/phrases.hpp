#pragma once

/// The detector's vocabulary. Each list is a file in data/phrases/, with one phrase a line.

#include "base/pattern.hpp"

namespace keldora::phrases {

using pattern::Pattern;

extern const Pattern UNSUBSCRIBE;    ///< A mass mailing.
extern const Pattern TRIAL;          ///< A trial or a free period is mentioned.
extern const Pattern FREE_TODAY;     ///< Nothing is charged now.
extern const Pattern ZERO_AMOUNT;    ///< A zero with a currency.
extern const Pattern FREE_WORDS;     ///< A word for free of charge.
extern const Pattern FIRST_PAYMENT;  ///< The first payment, charge or bill.
extern const Pattern CANCEL_BEFORE;  ///< How to opt out.
extern const Pattern PRICE_AFTER;    ///< A price that applies afterwards.
extern const Pattern WELCOME;        ///< A welcome, or word that something has begun.
extern const Pattern PAID;           ///< A payment has been taken.
extern const Pattern RENEWAL;        ///< A notice to an old customer.
extern const Pattern NEWSLETTER;     ///< An issue of a newsletter.
extern const Pattern OFFER;          ///< An offer for new customers.
extern const Pattern TRIAL_RUNNING;  ///< A statement about the reader's own trial.
extern const Pattern YOUR_TRIAL;     ///< "Your ... trial".
extern const Pattern COME_BACK;      ///< An invitation to start or return.
extern const Pattern RECEIPT;        ///< A receipt or an invoice.
extern const Pattern CANCELLED;      ///< A cancellation is confirmed.
extern const Pattern TRIAL_ENDED;    ///< The trial is over.
extern const Pattern NOT_A_PURCHASE; ///< "Trial" in another sense: courts, clinics, jobs.

/// One pattern for all lines of a list. "@M" in a phrase stands for any sign of money.
[[nodiscard]] std::string any_line_of(std::string_view list);

template <std::string_view (*Data)()>
std::string list()
{
    return any_line_of(Data());
}

/// Whether the text invites the reader to start or to come back.
[[nodiscard]] bool is_promotion(pattern::Window text);

/// Whether the text is English rather than one of the other six languages.
[[nodiscard]] bool looks_english(pattern::Window text);

} // namespace keldora::phrases
