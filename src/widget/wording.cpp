/*
 * Puts amounts, day counts and links into the words that the views show, with total built on
 * money_text.
 */
#include "widget/wording.hpp"

#include <unicode/numberformatter.h>

namespace keldora::widget {

std::string money_text(const Money& money)
{
    const int decimals = money::decimals(money.currency);
    // Whole amounts lose their decimals: 121400 in euro cents gives €1,214, while 1450 in US cents
    // gives US$14.50.
    const int shown = money.minor % 100 == 0 ? 0 : decimals;

    // ICU calls do nothing once the status holds a failure, so one check at the end covers them
    // all. The amount goes in as decimal text, such as 1450E-2, and so never passes through a
    // binary fraction.
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale("en_IE")
                               .unit(icu::CurrencyUnit{money.currency, status})
                               .precision(icu::number::Precision::fixedFraction(shown))
                               .formatDecimal(fmt::format("{}E-{}", money.minor, decimals), status);
    std::string text;
    formatted.toString(status).toUTF8String(text);
    // ICU refuses a code that has not three letters.
    return U_SUCCESS(status) ? text : money::format(money);
}

std::string total(std::span<const Money> amounts)
{
    if (amounts.empty())
        return "€0";
    return amounts.size() == 1 ? money_text(amounts[0]) : money_text(amounts[0]) + " + " + money_text(amounts[1]);
}

std::string days_caption(std::int64_t days)
{
    // Zero and negative counts both read as today.
    if (days < 1)
        return "Today";
    return days == 1 ? "1 day left" : fmt::format("{} days left", days);
}

std::string link(const Snapshot::Trial& trial)
{
    return fmt::format("keldora://trial/{}", trial.id);
}

} // namespace keldora::widget
