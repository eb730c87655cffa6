/*
 * Reads, writes, formats and sums amounts held as whole minor units. How many of these make a
 * major unit depends on the currency code, and both the formatting and the ranking of totals rest
 * on that one lookup. Codes are matched in upper case only: from_minor and totals convert them
 * first, while deserialize leaves them as they came.
 */
#include "core/money.hpp"

#include "base/json.hpp"
#include "base/saturating.hpp"
#include "base/text.hpp"

#include <algorithm>
#include <map>

namespace keldora {

Result<Money> Money::deserialize(const Json& json)
{
    Money money;
    if (json.is_array()) {
        // A pair is read by position, the amount first. Too few and too many elements fail with
        // different messages.
        if (json.size() < 2)
            return fail("invalid length {}, expected struct Money with 2 elements", json.size());
        if (json.size() > 2)
            return fail("trailing characters");
        money.minor = TRY(json::as<std::int64_t>(json[0]));
        money.currency = TRY(json::as<std::string>(json[1]));
        return money;
    }
    TRY(json::expect_object(json, "Money"));
    TRY(json::read(json, "minor", money.minor));
    TRY(json::read(json, "currency", money.currency));
    return money;
}

void to_json(Json& json, const Money& money)
{
    json["minor"] = money.minor;
    json["currency"] = money.currency;
}

namespace money {
namespace {

constexpr std::string_view whole_currencies[] = {"JPY", "KRW", "CLP", "VND", "ISK", "HUF"};

constexpr std::pair<std::string_view, std::string_view> symbols[] = {
    {"EUR", "€"}, {"USD", "$"}, {"GBP", "£"}, {"JPY", "¥"}, {"BRL", "R$"}, {"INR", "₹"}, {"CAD", "CA$"}, {"AUD", "A$"},
};

std::string prefix(const std::string& currency)
{
    for (const auto& [code, symbol] : symbols)
        if (code == currency)
            return std::string{symbol};
    return currency + ' ';
}

// Brings amounts to one scale, so that they can be ranked by number alone: 500 JPY becomes 50000,
// while 12.50 EUR stays 1250. It saturates, so a huge sum in yen ranks at the limit instead of
// overflowing.
std::int64_t hundredths(const Money& money)
{
    return saturating::multiply(money.minor, 100 / minor_per_major(money.currency));
}

} // namespace

Money from_minor(std::int64_t minor, std::string_view currency)
{
    return {minor, text::ascii_upper(currency)};
}

std::optional<Money> of_trial(const Trial& trial)
{
    if (!trial.price_minor || !trial.currency)
        return std::nullopt;
    return from_minor(*trial.price_minor, *trial.currency);
}

bool is_currency_code(std::string_view code)
{
    return code.size() == 3 && std::ranges::all_of(code, [](char letter) { return letter >= 'A' && letter <= 'Z'; });
}

int decimals(std::string_view currency)
{
    return std::ranges::count(whole_currencies, currency) > 0 ? 0 : 2;
}

int minor_per_major(std::string_view currency)
{
    return decimals(currency) == 0 ? 1 : 100;
}

std::string format(const Money& money)
{
    // Divided before the sign goes: the lowest amount has no positive twin.
    const auto [whole, fraction] = std::div(money.minor, std::int64_t{minor_per_major(money.currency)});
    // The sign is cut from the digits and put before the symbol, taken from `minor`. For -5 in USD
    // `whole` is 0 and has no sign to show, yet the result is -$0.05.
    const auto digits = std::to_string(whole).substr(whole < 0 ? 1 : 0);
    const auto number = fraction == 0 ? digits : fmt::format("{}.{:02}", digits, std::abs(fraction));
    return (money.minor < 0 ? "-" : "") + prefix(money.currency) + number;
}

std::vector<Money> totals(std::span<const Money> amounts)
{
    // Keyed by the code in upper case, as each sum is written, so that "eur" and "EUR" are one currency.
    std::map<std::string, std::int64_t> sums;
    for (const auto& [minor, currency] : amounts) {
        auto& sum = sums[text::ascii_upper(currency)];
        sum = saturating::add(sum, minor);
    }

    std::vector<Money> list;
    list.reserve(sums.size());
    for (const auto& [currency, sum] : sums)
        list.push_back({sum, currency});
    // The map lists the codes in alphabetical order, and a stable sort keeps that order for equal
    // numbers: 10 EUR comes before 10 USD.
    std::ranges::stable_sort(list, std::greater{}, hundredths);
    return list;
}

} // namespace money
} // namespace keldora
