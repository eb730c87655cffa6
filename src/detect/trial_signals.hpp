#pragma once

#include "detect/end_date.hpp"
#include "detect/mail_text.hpp"
#include "detect/prices.hpp"
#include "detect/trial_length.hpp"

namespace keldora::extract {

/// What a mail states.
struct Facts {
    explicit Facts(const detect::Reading& reading);

    std::optional<dates::EndDate> end;
    std::optional<dates::Length> length;
    /// The length is a date's own words, as in "ends in 3 days": it says when, not since when.
    bool length_counts_down = false;
    std::optional<prices::PriceFound> price;
};

/// What speaks for and against a mail being about the reader's own trial.
struct Signals {
    bool has_trial_word = false;
    bool started = false; ///< Something has begun, or will be charged.
    bool running_in_subject = false;
    bool invitation_in_subject = false;
    bool receipt_in_subject = false;
    bool offer = false;      ///< For new customers, and nothing has begun.
    bool invitation = false; ///< An offer, or any other call to start.
    bool issue = false;      ///< It reads as an issue of a newsletter, whatever address sent it.
    /// Sent from an address that a service also sends its news and adverts from. That says little of the mail itself:
    /// services write to their customers from whichever address they like.
    bool list_address = false;
    bool renewal = false;      ///< A notice to an old customer.
    bool free_start = false;   ///< Nothing to pay now, and a price from a stated day on.
    bool trial_signal = false; ///< A welcome with an end and a way out, even if "trial" is never said.
    bool receipt_like = false;
    bool evidence = false; ///< All in all, the reader has a trial.
    /// Something says that the reader started it: it began, it is theirs, they signed up, they are welcome.
    bool readers_own = false;
};

[[nodiscard]] Signals read_signals(const detect::Reading& reading, const Facts& facts);

} // namespace keldora::extract
