#include "helper/model/judge.hpp"

#include "base/json.hpp"
#include "helper/model/prompt.hpp"
#include "helper/model/questions.hpp"

namespace keldora::helper::model {
namespace {

constexpr std::pair<std::string_view, MailKind> kinds_by_beginning[] = {
    {"advert", MailKind::advert}, {"receipt", MailKind::receipt}, {"notice", MailKind::plan},
    {"free", MailKind::trial},    {"order", MailKind::order},
};

MailKind kind_in(const Json& sorting)
{
    const auto words = sorting.at("kind").get<std::string>();
    for (const auto& [beginning, kind] : kinds_by_beginning)
        if (words.starts_with(beginning))
            return kind;
    return MailKind::other;
}

/// A welcome that sells, or confirms an order of nothing to pay, is easily taken for an advert or an order.
bool may_be_trial(MailKind kind)
{
    return kind == MailKind::trial || kind == MailKind::advert || kind == MailKind::order;
}

void add_facts(TrialExtraction& reading, const Json& facts)
{
    if (auto day = facts.at("firstCharge").get<std::string>(); !day.empty())
        reading.trial_end_date = std::move(day);
    if (const auto price = facts.at("price").get<double>(); price > 0)
        reading.price_after_trial = price;
    reading.currency = facts.at("currency").get<std::string>();
    reading.billing_period = json::as<BillingPeriod>(facts.at("period")).value();
}

} // namespace

Result<TrialExtraction> judge(const LanguageModel& model, const Request::Email& email, std::size_t most)
{
    const auto prompt = prompt_for(email, most);
    const MailKind kind = kind_in(TRY(model.respond(questions::sorting(), prompt)));
    TrialExtraction reading{.kind = kind};
    if (!may_be_trial(kind))
        return reading;

    if (const auto standing = model.respond(questions::standing(), prompt))
        reading.signed_up = standing->at("stands").get<std::string>().starts_with("already");
    reading.is_trial = reading.signed_up.value_or(kind == MailKind::trial);
    if (!reading.is_trial)
        return reading;

    if (const auto facts = model.respond(questions::facts(), prompt))
        add_facts(reading, *facts);
    return reading;
}

} // namespace keldora::helper::model
