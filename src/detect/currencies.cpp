/*
 * Turns a price as written into a currency code and a whole number of the currency's smallest
 * unit. The code has to be settled first, because parse_amount() needs it to tell decimals from
 * thousands and to scale the result. The tables are constant and nothing is kept between calls.
 */
#include "detect/currencies.hpp"

#include "base/text.hpp"
#include "core/money.hpp"

#include <algorithm>

namespace keldora::prices {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Colombia is listed as ".com.co" because plain ".co" is widely used outside the country.
constexpr Row by_country[] = {
    {".ca", "CAD"}, {".au", "AUD"}, {".nz", "NZD"}, {".mx", "MXN"}, {".ar", "ARS"}, {".cl", "CLP"},
    {".ae", "AED"}, {".sa", "SAR"}, {".qa", "QAR"}, {".kw", "KWD"}, {".jo", "JOD"}, {".tn", "TND"},
    {".dz", "DZD"}, {".bh", "BHD"}, {".om", "OMR"}, {".ma", "MAD"}, {".eg", "EGP"}, {".com.co", "COP"},
};

// Compared whole with the upper-cased text, so the keys are in upper case: "Rs." is found as
// "RS.".
constexpr Row by_sign[] = {
    {"£", "GBP"},   {"¥", "JPY"},   {"RS", "INR"}, {"RS.", "INR"},  {"₹", "INR"},     {"रु", "INR"},  {"रु.", "INR"},
    {"रुपये", "INR"}, {"R$", "BRL"},  {"C$", "CAD"}, {"CA$", "CAD"},  {"CAD $", "CAD"}, {"A$", "AUD"}, {"AUD $", "AUD"},
    {"NZ$", "NZD"}, {"MX$", "MXN"}, {"€", "EUR"},  {"EURO", "EUR"}, {"EUROS", "EUR"},
};

/// The first word that the name holds decides. Of its codes the first is the usual one.
constexpr Row by_arabic_word[] = {
    {"ر.س", "SAR"},
    {"د.ا", "AED JOD"},
    {"د.ك", "KWD"},
    {"كويتي", "KWD"},
    {"د.م", "MAD"},
    {"مغربي", "MAD"},
    {"دج", "DZD"},
    {"جزائري", "DZD"},
    {"ج.م", "EGP"},
    {"جنيه", "EGP"},
    {"قطري", "QAR"},
    {"عماني", "OMR"},
    {"اردني", "JOD"},
    {"تونسي", "TND"},
    {"بحريني", "BHD"},
    {"دولار", "USD"},
    {"ريال", "SAR QAR OMR"},
    {"درهم", "AED MAD"},
    {"دراهم", "AED MAD"},
    {"دينار", "KWD JOD TND DZD BHD"},
    {"دنانير", "KWD JOD TND DZD BHD"},
};

std::string digits_of(std::string_view text)
{
    std::string digits;
    std::ranges::copy_if(text, std::back_inserter(digits), text::is_ascii_digit);
    return digits;
}

} // namespace

std::string_view currency_of_sender(std::string_view address)
{
    // The address has to end in its domain; a closing bracket after it would defeat the match.
    const auto lowered = text::ascii_lower(address);
    for (const auto& [ending, code] : by_country)
        if (lowered.ends_with(ending))
            return code;
    return {};
}

std::string currency_named(std::string_view written, std::string_view hint)
{
    // Narrow words stand before general ones in the table, so a dinar called Kuwaiti is KWD
    // whatever the hint. For a general word the hint picks among its codes: riyal with "QAR" gives
    // QAR, but with "USD" the first, SAR.
    for (const auto& [word, codes] : by_arabic_word)
        if (text::contains(written, word))
            return std::string{!hint.empty() && text::contains(codes, hint) ? hint : codes.substr(0, 3)};

    const auto sign = text::upper(written);
    for (const auto& [known, code] : by_sign)
        if (sign == known)
            return std::string{code};
    // Letters pass as a code unchecked, "chf" as "CHF"; a bare "$" becomes USD. Empty text comes
    // back empty, as all_of holds for no characters.
    return std::ranges::all_of(sign, text::is_ascii_letter) ? sign : "USD";
}

std::optional<std::int64_t> parse_amount(std::string_view amount, std::string_view currency)
{
    // Three digits after the last mark are a group of thousands, except in the dinars that have fils.
    const std::size_t most_decimals = text::is_one_of(currency, {"KWD", "JOD", "TND", "BHD", "OMR"}) ? 3 : 2;
    std::string fraction;
    // In USD, "1,234.56" splits into "1,234" and "56", giving 123456. "1.234" has three digits
    // after the mark, so it stays whole and gives 123400.
    if (const auto mark = amount.find_last_of(".,");
        mark != std::string_view::npos && text::count_characters(amount.substr(mark + 1)) <= most_decimals) {
        fraction = digits_of(amount.substr(mark + 1));
        amount = amount.substr(0, mark);
    }

    const auto whole = digits_of(amount);
    // Pads or cuts to the currency's decimals: "9.5" in USD becomes "9" and "50", so 950, while
    // yen lose their fraction.
    fraction.resize(money::decimals(currency), '0');
    // An amount without digits before the mark, as ".99", gives none.
    return whole.empty() ? std::nullopt : text::parse_number<std::int64_t>(whole + fraction);
}

} // namespace keldora::prices
