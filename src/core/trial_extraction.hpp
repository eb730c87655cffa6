#pragma once

#include "core/trial.hpp"

namespace keldora {

/// What a language model takes a mail to be.
enum class MailKind {
    advert,  ///< An advert, offer or newsletter.
    receipt, ///< A receipt or invoice for a plan that renews.
    plan,    ///< A notice about a plan that the reader already pays for.
    trial,   ///< A free trial that the reader has started.
    order,   ///< An order or single purchase.
    other,
};

constexpr Names<6> names(MailKind)
{
    return {"advert", "receipt", "plan", "trial", "order", "other"};
}

/// A language model's reading of one mail. Nothing in it has been checked against the mail.
struct TrialExtraction {
    std::optional<MailKind> kind;
    std::optional<bool> signed_up; ///< The reader already has what the mail is about.
    bool is_trial = false;
    std::optional<std::string> trial_end_date; ///< Meant as year-month-day.
    std::optional<double> price_after_trial;   ///< In major units.
    std::optional<std::string> currency;
    std::optional<BillingPeriod> billing_period;

    [[nodiscard]] static Result<TrialExtraction> deserialize(const Json& json);

    bool operator==(const TrialExtraction&) const = default;
};

/// What is absent is left out.
void to_json(Json& json, const TrialExtraction& extraction);

} // namespace keldora
