/*
 * Reads amounts of money out of text in two ways that share one scan. Two patterns find a currency
 * before a number and a number before a currency; a filter for prose or one for tables then
 * settles which number a shared currency belongs to. What is left becomes Money in money_of, and
 * the words around it give the billing period. find_price scores the amounts and keeps one, while
 * candidates returns those above zero. Some patterns are tied to arrays by the order of their
 * groups alone, so the two must change together.
 */
#include "detect/prices.hpp"

#include "base/text.hpp"
#include "detect/currencies.hpp"
#include "detect/sentence.hpp"

#include <algorithm>
#include <map>

namespace keldora::prices {
namespace {

using pattern::Capture;
using pattern::Pattern;
using pattern::Text;

// Used both as part of a pattern and as a list that symbols_as_whole_words splits at each "|", so
// no entry may hold a "|" of its own, as a group with alternatives would.
constexpr std::string_view SYMBOLS =
    R"(\bCAD \$|\bAUD \$|\bUSD \$|US\$|CA\$|A\$|R\$|MX\$|€|\$|£|¥|₹|\bEUR|\bUSD|\bGBP|\bBRL|\bCHF|\bCAD|)"
    R"(\bAUD|\bJPY|\bSEK|\bNOK|\bDKK|\bPLN|\bMXN|\bINR|\bEuros?|C\$|NZ\$|\bRs\.?|रुपये|रु\.?|\bNZD|\bARS|)"
    R"(\bCOP|\bCLP|\bSAR|\bAED|\bQAR|\bEGP|\bKWD|\bMAD)";

constexpr std::string_view ARABIC_WORDS =
    R"((?:ر\.س|د\.ا|د\.ك|د\.م|ج\.م|دج\b|(?:ريالات|ريالا|ريال|دراهم|درهما|درهم|جنيهات|جنيها|جنيه|دنانير|)"
    R"(دينارا|دينار|دولارات|دولارا|دولار)\b(?: (?:سعودي|قطري|عماني|اماراتي|مغربي|مصري|كويتي|اردني|تونسي|)"
    R"(جزائري|بحريني|امريكي)ا?\b)?))";

// The order of the alternatives matters, since the first that fits wins. With the plain number
// first, "$1,299" would give 1: "1,29" fails the closing \b, but "1" passes it. The first
// alternative is for groups of two digits, as in "1,49,999", which would otherwise be read as
// "1,49".
constexpr std::string_view NUMBER =
    R"(\d{1,2}(?:,\d{2})+,\d{3}|\d{1,3}(?:[.,\x{a0} ']\d{3})+(?:[.,]\d{2})?|\d+(?:[.,]\d{1,2})?)";

/// After an amount, a code must be a whole word: "2 audiobooks" are not two Australian dollars.
std::string symbols_as_whole_words()
{
    std::string symbols;
    for (const auto symbol : text::split(SYMBOLS, '|')) {
        // An entry that ends in "$" gets no closing \b, because after "$" that would demand a
        // letter or digit next.
        const bool is_word = symbol.starts_with("\\b") && !symbol.ends_with('$');
        // The \b goes before an optional full stop, not after it: "\bRs\.?" becomes "\bRs\b\.?".
        // Without a stop, the whole entry is the part before.
        const auto dot = std::min(symbol.find("\\."), symbol.size());
        symbols += fmt::format("{}{}{}|", symbol.substr(0, dot), is_word ? "\\b" : "", symbol.substr(dot));
    }
    // The "|" left at the end joins this list to ARABIC_WORDS in AMOUNT_CURRENCY.
    return symbols;
}

// Group 1 is the currency and group 2 the number; AMOUNT_CURRENCY has them the other way round.
// The three building blocks must hold no capturing groups, or these numbers shift.
constinit const Pattern CURRENCY_AMOUNT{
    [] { return fmt::format(R"(({}|{}) ?({})\b)", SYMBOLS, ARABIC_WORDS, NUMBER); }};
constinit const Pattern AMOUNT_CURRENCY{
    [] { return fmt::format(R"(\b({}) ?({}{}))", NUMBER, symbols_as_whole_words(), ARABIC_WORDS); }};

constinit const Pattern PAREN_CODE{R"(\((CAD|AUD|NZD|MXN)\))"};
constinit const Pattern DOLLAR_CODE{R"(\b(CAD|AUD|NZD|MXN)\b)"};
// Each group's place is the index into country_codes plus one: in "$12 (aud)" group 3 matches,
// which gives country_codes[2], "AUD".
constinit const Pattern COUNTRY_AFTER{R"(^ ?\(?(?:(mxn)|(cad|ca)|(aud|au)|(brl)|(ars)|(clp)|(cop)|(nzd)|(usd))\b)"};
constexpr std::string_view country_codes[] = {"MXN", "CAD", "AUD", "BRL", "ARS", "CLP", "COP", "NZD", "USD"};

constinit const Pattern DECIMALS{R"([.,]\d{1,2}$)"};
constinit const Pattern UNIT_OF_TIME{
    R"(^[ -]?(?:d|days?|dias?|días?|jours?|tage?n?|w|wks?|weeks?|semanas?|semaines?|wochen?|)"
    R"(months?|mês|meses|mes|mois|monate?n?|years?|anos?|años?|ans?|jahre?n?)\b)"};

constinit const Pattern TOTAL{R"(\btotal\b|makes the invoice|gesamt)"};
constinit const Pattern PER_PERSON{
    R"(^ ?(?:per|/|por|par|pro) ?(?:person|user|seat|member|utilizador|usuário|usuario|utilisateur|nutzer|)"
    R"(person\w*)\b)"};

// The four groups are week, quarter, year and month, the order period_by_group relies on. Before
// them come optional pieces for tax, a short word such as a currency code, and "per" or its like.
// So " USD per month" after an amount skips "USD " and "per " and matches group 4.
constinit const Pattern PERIOD_AFTER{
    R"(^[ ()*,.-]*(?:\+ ?(?:iva|vat|tax|tva|mwst)\b\.?|(?:com )?iva incluído,?)? ?(?:(?:billed|)"
    R"(cobrad[oa]s?|taken) )?(?:[a-z]{2,4}\b[)]? )?(?:(?:का|की|के|में|ka|ki|ke|me|في|عن)\b ?)?[(]?(?:(?:/|)"
    R"(per|प्रति|हर|har|كل|a|an|each|every|every 12|uma vez por|una vez al|por un|por um|for one|for a|por|)"
    R"(ao|à|al|cada|par|pour l'|pour un|pro|im|fürs|jede[nrs]?|je)[ ]?)?(?:(week|wk|हफ्ते|सप्ताह|hafte|)"
    R"(اسبوعيا|اسبوع|semana|semaine|woche|weekly|wöchentlich|hebdo)|(quarter|3 months|three months|)"
    R"(3 mahine|3 महीने|तिमाही|ثلاثة اشهر|3 اشهر|trimestre|trimester|quartal|quarterly)|(year|yr|12 months|)"
    R"(वर्ष|साल|सालाना|वार्षिक|saal|saalana|سنويا|السنة|سنة|année|annum|ano|año|an|jahr|annually|)"
    R"(yearly|annual|anual|anuales|anuais|annuel|jährlich)|(month|mo|माह|महीने|महीना|मासिक|mahine|mahina|)"
    R"(شهريا|الشهر|شهر|mês|mes|mois|monat|monthly|mensal|mensais|mensual|mensuales|mensuel|monatlich|mtl|)"
    R"(m))\b)"};

// An amount that the words just before it set apart from the charge: a saving, an old price, another sum.
constinit const Pattern DISCOUNT_BEFORE{
    R"((?:save|saving|off|discount|credit|worth|was|instead of|poupe|desconto|ahorra|descuento|économisez|)"
    R"(remise|spare|rabatt|gift|voucher|up to|refund\w*|acima de|superior(?:es)? a|orders (?:over|above)|)"
    R"(delivery (?:over|above)|works out (?:at|to)|equivalent to|equals|regular price:?|equivale a|)"
    R"(equivalente a|soit|entspricht|umgerechnet|\(son|que son|capital(?: social)?(?: de)?|equals? to|)"
    R"(equal to|excess|statt|previously|formerly|used to be|normally|usually|old price|antes(?: era)?|)"
    R"(anteriormente|en (?:lugar|vez) de|em vez de|no lugar de|pre[çc]io (?:anterior|normal|habitual)|)"
    R"(auparavant|précédemment|au lieu de|ancien prix|prix normal|vorher|früher|bisher|ursprünglich|anstatt|)"
    R"(alter preis|पहले|पहले था|की जगह|के बजाय|पुरानी कीमत|سابقا|بدلا من|بدل|عوضا عن|كان|)"
    R"(السعر (?:السابق|القديم))\W*(?:of |de |von )?$)"};

// Many entries are stems with no \b at the end, so that "factur" also finds "facturé" and "cobrad"
// finds "cobrado".
constinit const Pattern CHARGE_WORDS{
    R"(then|after|will be|charged?|billed|renews?|depois|após|cobrad|passará|después|luego|tras|cobrar|)"
    R"(puis|ensuite|après|prélev|factur|débit|danach|anschließend|dann|abgebucht|berechnet|kostet|costs?|)"
    R"(becomes|continues? at|price|preço|precio|prix|preis|के बाद|चार्ज|लगेंगे|लिया जा|लिए जा|कटे|ke baad|)"
    R"(بعد|ثم|خصم|تحصيل|يحتسب|يسحب|بقيمة|بمبلغ|بسعر|subsequently)"};

// This and the next three are looked for anywhere in the sentence around an amount, so they hold
// fuller phrases than PERIOD_AFTER, which must match right behind the amount.
constinit const Pattern WEEKLY{
    R"(\b(?:weekly|every week|cada semana|chaque semaine|wöchentlich\w*|jede woche|हर हफ्ते|har hafte|)"
    R"(اسبوعيا|كل اسبوع)\b)"};
constinit const Pattern MONTHLY{
    R"(\b(?:every month|monthly|each month|per month|mensal\w*|todos os meses|cada mês|mensual\w*|cada mes|)"
    R"(todos los meses|mensuel\w*|chaque mois|tous les mois|monatlich\w*|jeden monat|monatsabo|)"
    R"(monthly after|par mois|al mes|por mes|premier mois|primer mes|(?:den )?ersten monat|first month|)"
    R"(monthly (?:fee|payment|after)|monatsbeitrag|monatlicher preis|immer monatlich|nächsten monat|)"
    R"(हर महीने|मासिक|har mahine|شهريا|كل شهر|الشهرية?)\b)"};
constinit const Pattern QUARTERLY{
    R"(\b(?:quarterly|every quarter|every (?:3|three) months|trimestral\w*|trimestriel\w*|)"
    R"(vierteljährlich\w*|तिमाही|كل (?:3|ثلاثة) اشهر)\b)"};
constinit const Pattern YEARLY{
    R"(\b(?:every year|for a (?:full |whole )?year|yearly|annual(?:ly)?|each year|per year|anual\w*|)"
    R"(anuidade|todos os anos|cada año|todos los años|annuel\w*|chaque année|tous les ans|jährlich\w*|)"
    R"(jedes jahr|jahresabo|jahresbeitrag|(?:für|um) (?:ein|ein weiteres) jahr|वार्षिक|सालाना|saalana|)"
    R"(سنويا|السنة الكاملة)\b)"};

/// A number beside a currency.
struct Written {
    Capture currency;
    Capture number;

    [[nodiscard]] bool currency_first() const { return currency.start < number.start; }
    [[nodiscard]] std::size_t start() const { return std::min(currency.start, number.start); }
    [[nodiscard]] std::size_t end() const { return std::max(currency.end, number.end); }
};

/// Those with the currency first, then the others. A currency between two numbers is in both.
std::vector<Written> written_amounts(const Text& text)
{
    std::vector<Written> amounts;
    const auto add = [&](const std::optional<Capture>& currency, const std::optional<Capture>& number) {
        if (currency && number)
            amounts.push_back({*currency, *number});
    };
    for (const auto& match : CURRENCY_AMOUNT.find_all(text))
        add(match.group(1), match.group(2));
    for (const auto& match : AMOUNT_CURRENCY.find_all(text))
        add(match.group(2), match.group(1));
    return amounts;
}

/// In running text, "9,99 € 30 days" is no price of 30 euros, but "14/04/2026 € 9,99" is one of 9.99.
std::vector<Written> amounts_in_prose(const Text& text)
{
    auto amounts = written_amounts(text);
    // Keyed by where the currency starts, which is what two readings of one shared currency have
    // in common.
    std::map<std::size_t, std::string_view> number_before;
    for (const Written& amount : amounts)
        if (!amount.currency_first())
            number_before[amount.currency.start] = amount.number.text;

    // Only a reading with the currency first can go, and only if a number also stands before that
    // currency. In "9,99 € 30 days" the "€ 30" goes because 9,99 has decimals and 30 has none; in
    // "10 € 30 days" it goes because of "days".
    std::erase_if(amounts, [&](const Written& second) {
        const auto first = number_before.find(second.currency.start);
        return second.currency_first() && first != number_before.end() &&
               ((DECIMALS.matches(first->second) && !DECIMALS.matches(second.number.text)) ||
                UNIT_OF_TIME.matches(text.window(second.end())));
    });
    return amounts;
}

/// In a table, a currency between two numbers goes with the second only when it touches it.
std::vector<Written> amounts_in_table(const Text& text)
{
    auto amounts = written_amounts(text);
    // Of two readings that share a currency, one goes. In "14 €9.99" a digit follows the sign
    // directly, so "14 €" is dropped. In "9,99 € 30" a blank follows it and a digit comes before,
    // so "€ 30" is dropped. "Total € 30" stays, as no digit precedes the sign.
    std::erase_if(amounts, [all = text.str()](const Written& amount) {
        if (!amount.currency_first())
            return amount.end() < all.size() && text::is_ascii_digit(all[amount.end()]);
        const auto before = text::trim_end(all.substr(0, amount.start()));
        return amount.currency.end < amount.number.start && !before.empty() && text::is_ascii_digit(before.back());
    });
    // The scan lists all amounts with the currency first before the others, so the order of the
    // text has to be restored.
    std::ranges::stable_sort(amounts, {}, &Written::start);
    return amounts;
}

// `dollar` is the code for a bare "$" unless a country follows the amount, as in "$12 AUD". Every
// other currency text, "US$" included, goes to currency_named together with `hint`.
std::optional<Money> money_of(const Text& text, const Written& amount, std::string_view dollar, std::string_view hint)
{
    std::string code{dollar};
    if (amount.currency.text != "$")
        code = currency_named(amount.currency.text, hint);
    else if (const auto country = COUNTRY_AFTER.find(text.window(amount.end())))
        code = country_codes[country->first_group() - 1];

    // Parsing takes the code, so the currency must be settled first. Zero counts as no price,
    // which keeps a "$0.00 today" from being taken for the charge.
    const auto minor = parse_amount(amount.number.text, code);
    if (!minor || *minor <= 0)
        return std::nullopt;
    return money::from_minor(*minor, code);
}

std::optional<BillingPeriod> period_after(const Text& text, const Written& amount)
{
    return period_by_group(PERIOD_AFTER.find(text.window(amount.end())));
}

// The fallback when nothing right behind the amount names a period. Quarterly is tested first and
// wins even if the sentence names another. Of the other three exactly one must be named: "monthly
// or yearly" gives none.
std::optional<BillingPeriod> period_in_sentence(const Text& text, const Written& amount)
{
    const auto before = sentence::before(text, amount.start(), 90);
    const auto after = sentence::after(text, amount.end(), 90);
    const auto names = [&](const Pattern& period) { return period.matches(before) || period.matches(after); };
    if (names(QUARTERLY))
        return BillingPeriod::quarterly;

    std::vector<BillingPeriod> named;
    if (names(MONTHLY))
        named.push_back(BillingPeriod::monthly);
    if (names(YEARLY))
        named.push_back(BillingPeriod::yearly);
    if (names(WEEKLY))
        named.push_back(BillingPeriod::weekly);
    return named.size() == 1 ? std::optional{named.front()} : std::nullopt;
}

std::string_view code_in(const Text& text, const Pattern& codes, std::string_view otherwise)
{
    const auto found = codes.find(text);
    return found ? (*found)[1] : otherwise;
}

} // namespace

std::optional<PriceFound> find_price(const Text& text, std::string_view hint)
{
    // A hint replaces US dollars for a bare "$" only if its currency is in this list; with "EUR"
    // as the hint, "$" still means USD. A code in brackets in the text, such as "(CAD)", outranks
    // the hint.
    const bool hints_at_dollar = text::is_one_of(hint, {"CAD", "AUD", "NZD", "MXN", "ARS", "COP", "CLP"});
    const auto dollar = code_in(text, PAREN_CODE, hints_at_dollar ? hint : "USD");

    std::optional<PriceFound> best;
    int best_score = 0;
    for (const Written& amount : amounts_in_prose(text)) {
        const auto price = money_of(text, amount, dollar, hint);
        const auto before = sentence::before(text, amount.start(), 60);
        if (!price || DISCOUNT_BEFORE.matches(before))
            continue;

        auto period = period_after(text, amount);
        if (!period)
            period = period_in_sentence(text, amount);
        // Words of charging and a known period weigh most. "You will be charged $9.99 per month"
        // scores 2 + 2 = 4, while "$5 per user per month" scores 2 - 1 = 1.
        const int score = (TOTAL.matches(before) ? 1 : 0) - (PER_PERSON.matches(text.window(amount.end())) ? 1 : 0) +
                          (CHARGE_WORDS.matches(before) ? 2 : 0) + (period ? 2 : 0);
        // The first amount is taken whatever its score, so a lone "$5 per user" at -1 is still
        // returned. A tie keeps the earlier one in the scan's order: in "14/04/2026 € 9,99" that
        // is "€ 9,99", listed before "2026 €".
        if (!best || score > best_score) {
            best = {*price, period};
            best_score = score;
        }
    }
    return best;
}

// Leaves out the tests of find_price for discounts and charges. The period comes only from right
// behind the amount, and a dollar code counts without brackets too.
std::vector<PriceCandidate> candidates(const Text& text)
{
    const auto dollar = code_in(text, DOLLAR_CODE, "USD");
    std::vector<PriceCandidate> found;
    for (const Written& amount : amounts_in_table(text))
        if (const auto price = money_of(text, amount, dollar, {}))
            found.push_back({{*price, period_after(text, amount)}, amount.start(), amount.end()});
    return found;
}

std::size_t start_of_amount(const Text& text, const Capture& part)
{
    // Both ends are exclusive, so ranges that merely touch do not overlap. If no amount overlaps
    // `part`, its own start is returned.
    for (const Written& amount : amounts_in_table(text))
        if (amount.start() < part.end && part.start < amount.end())
            return amount.start();
    return part.start;
}

std::optional<BillingPeriod> period_by_group(const std::optional<pattern::Match>& match)
{
    using enum BillingPeriod;
    // Must keep the order of the groups in the callers' patterns. Groups count from one, and `at`
    // throws for a group beyond the fourth.
    constexpr std::array periods{weekly, quarterly, yearly, monthly};
    return match ? std::optional{periods.at(match->first_group() - 1)} : std::nullopt;
}

} // namespace keldora::prices
