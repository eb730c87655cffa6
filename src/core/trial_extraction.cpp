/*
 * Reads a language model's answer from JSON and writes it back under the same camel-case keys,
 * which must stay alike in both functions. Reading stops at the first field that fails.
 */
#include "core/trial_extraction.hpp"

#include "base/json.hpp"

namespace keldora {

Result<TrialExtraction> TrialExtraction::deserialize(const Json& json)
{
    TrialExtraction extraction;
    TRY(json::expect_object(json, "TrialExtraction"));
    TRY(json::read(json, "kind", extraction.kind));
    TRY(json::read(json, "signedUp", extraction.signed_up));
    // The one field read as optional by its call: when the key is absent, `is_trial` stays false.
    TRY(json::read_if_present(json, "isTrial", extraction.is_trial));
    TRY(json::read(json, "trialEndDate", extraction.trial_end_date));
    TRY(json::read(json, "priceAfterTrial", extraction.price_after_trial));
    TRY(json::read(json, "currency", extraction.currency));
    TRY(json::read(json, "billingPeriod", extraction.billing_period));
    return extraction;
}

void to_json(Json& json, const TrialExtraction& extraction)
{
    // Tests whether a value is present, not whether it is true, so a known `signedUp` of false is
    // still written.
    const auto add_if_known = [&json](const char* key, const auto& value) {
        if (value)
            json[key] = *value;
    };
    add_if_known("kind", extraction.kind);
    add_if_known("signedUp", extraction.signed_up);
    json["isTrial"] = extraction.is_trial;
    add_if_known("trialEndDate", extraction.trial_end_date);
    add_if_known("priceAfterTrial", extraction.price_after_trial);
    add_if_known("currency", extraction.currency);
    add_if_known("billingPeriod", extraction.billing_period);
}

} // namespace keldora
