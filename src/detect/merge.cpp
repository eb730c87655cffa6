/*
 * Turns what was found in one mail into a record to store, and helps to match a mail with records
 * already stored. The two sorts reorder only pointers, so the records themselves stay where they
 * are.
 */
#include "detect/merge.hpp"

#include "base/text.hpp"
#include "detect/catalogue.hpp"

#include <algorithm>
#include <tuple>

namespace keldora::detect {

Trial trial_from_finding(const Finding& finding, const MailMessage& mail, std::string source, UtcMoment now)
{
    auto trial = core::new_trial(finding.service, std::move(source), now);
    trial.kind = finding.kind;
    trial.status = finding.level == Level::certain ? Status::active : Status::detected;
    trial.account_hint = mail.to;
    trial.source_message_id = mail.id;
    trial.subject = text::first_characters(text::trim(mail.subject), 200);
    trial.started_on = finding.started_on;
    trial.ends_on = finding.ends_on;
    trial.cancel_url = finding.cancel_url;
    trial.confidence = finding.confidence;
    if (finding.price) {
        trial.price_minor = finding.price->minor;
        trial.currency = finding.price->currency;
    }

    // Taken as monthly, one doubtful receipt would add twelve times its amount to the year's total.
    const bool doubtful = finding.kind == TrialKind::subscription && finding.level == Level::probable && finding.price;
    // A period that was found wins. Without one, a probable subscription at 60 counts 60 a year,
    // not 720; trials fall to monthly.
    trial.billing_period = finding.billing_period.value_or(doubtful ? BillingPeriod::yearly : BillingPeriod::monthly);
    return trial;
}

bool is_earlier_twin(const Trial& found, const Trial& stored)
{
    // An empty date sorts before every day, so a stored record without one is ruled out first.
    // Equal days do not make a twin.
    return stored.started_on && stored.started_on < found.started_on && found.account_hint == stored.account_hint &&
           catalogue::same_service(found.service, stored.service);
}

void sort_by_end(std::span<const Trial*> records)
{
    // Under `greater`, true comes before false, and a missing end comes after every known one.
    std::ranges::stable_sort(records, std::greater{}, [](const Trial* t) {
        return std::tuple{t->status == Status::active || t->status == Status::detected, t->ends_on, t->id};
    });
}

void sort_by_start(std::span<const Trial*> records)
{
    // The pairs (true, false), (false, true) and (false, false) rank active, detected and the
    // rest.
    std::ranges::stable_sort(records, std::greater{}, [](const Trial* t) {
        return std::tuple{t->status == Status::active, t->status == Status::detected, t->started_on, t->id};
    });
}

} // namespace keldora::detect
