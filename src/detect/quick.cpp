/*
 * Turns one typed line about a trial into a guess at its service, dates and price, and completes
 * service names as they are typed. parse normalises the line once and runs each search on that
 * text, so the positions found can be compared with one another. The end comes from a date or else
 * from a length counted from today. The service is whatever stands before the first date, length
 * or sum, cleaned of trial words and matched with the catalogue.
 */
#include "detect/quick.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/dates.hpp"
#include "detect/mail_text.hpp"
#include "detect/prices.hpp"
#include "detect/trial_length.hpp"

namespace keldora::quick {

void to_json(Json& json, const QuickGuess& guess)
{
    // Set first so that a guess with nothing in it becomes an empty object. A field without a
    // value is left out, not written as null.
    json = Json::object();
    if (guess.service)
        json["service"] = *guess.service;
    if (guess.started_on)
        json["started_on"] = *guess.started_on;
    if (guess.ends_on)
        json["ends_on"] = *guess.ends_on;
    if (guess.price) {
        json["price_minor"] = guess.price->minor;
        json["currency"] = guess.price->currency;
    }
    if (guess.billing_period)
        json["billing_period"] = *guess.billing_period;
}

namespace {

using pattern::Pattern;

constexpr std::size_t most_suggestions = 8;

// Group 1 is the count and group 2 its unit. Group 3 stands alone for the Arabic duals, which hold
// both in one word.
constinit const Pattern LENGTH{
    R"(\b(\d{1,3}|one|two|three|uma?|dois|duas|três|una?|dos|tres|une?|deux|trois|ein(?:en|e)?|zwei|drei|एक|दो|)"
    R"(तीन|سبعة|ثلاثة)[ -]?(d|days?|dias?|días?|jours?|tage?n?|w|wks?|weeks?|semanas?|semaines?|wochen?|)"
    R"(months?|mês|meses|mes|mois|monate?n?|दिनों|दिन|हफ्ते|हफ्ता|सप्ताह|महीने|महीना|माह|ايام|يوما?|اسابيع|اسبوعا?|)"
    R"(اشهر|شهور|شهرا?)\b|(?:^|\b)(يومين|اسبوعين|شهرين)\b)"};
// Only marks where money begins, to end the name there. It needs no valid price: "Acme $0" gives
// no price, yet the name still stops before "$0".
constinit const Pattern MONEY_MARK{
    R"((?:[€$£¥₹]|\b(?:eur|usd|gbp|chf|brl|inr|sar|aed|rs)\b) ?\d|\d ?(?:[€£]|\b(?:eur|usd|gbp|chf|brl|inr|sar|)"
    R"(aed)\b|ريال|درهم|جنيه|دينار))"};
// The words of a trial, which name none: "essai gratuit Deezer", "prueba gratis de HBO Max", "ZEE5 फ्री ट्रायल".
constinit const Pattern TRIAL_WORDS{
    R"(\b(?:free trial|trial|free|essai(?: gratuit)?(?: de| d')?|prueba(?: gratis| gratuita)?(?: de)?|)"
    R"(teste(?: grátis| gratuito)?(?: de| do| da)?|período de teste|grátis|gratis|gratuit[oa]?|offerts?|)"
    R"(kostenlos|gratis-?test|probemonat|probeabo|testphase|testmonat|(?:फ्री|मुफ्त|निःशुल्क) ट्रायल|ट्रायल|)"
    R"(फ्री|मुफ्त|تجربة مجانية|تجربة|مجانا|مجانية)\b)"};
// Each word needs a separator before it, so a name made of one such word is kept. The repetition
// takes off several in a row: "Acme ends on" becomes "Acme".
constinit const Pattern TRAILING_CONNECTORS{
    R"((?:[ ,;:-]+(?:until|till|ends?|ending|for|on|in|at|by|then|free|trial|até|hasta|jusqu'au|bis|por|de|)"
    R"(depois|luego|y|puis|ensuite|danach|dann|फिर|तक|ثم|لمدة|حتى))*[ ,;:-]*$)"};

constinit const Pattern STATED_YEAR{R"(\b20\d\d\b|[/.-]\d\d$)"};

/// The day that a line's date means: one typed without a year that has gone by this year is next year's, since
/// nobody types the end of a trial that is over.
std::optional<Day> coming_day(const pattern::Text& text, const std::vector<dates::FoundDate>& found, Day today)
{
    // A past date with its year stated is passed over and the next one tried. If none is left,
    // parse falls back on a length.
    for (const auto& date : found) {
        if (date.day >= today)
            return date.day;
        if (!STATED_YEAR.matches(text.window(date.start, date.end)))
            return add_months(date.day, 12);
    }
    return std::nullopt;
}

// Puts the length into an English phrase so that dates::trial_length does the reading: "2w"
// becomes "free trial 2 weeks". Gives nothing if that phrase is not understood.
std::optional<Day> end_by_length(const pattern::Match& length, Day today)
{
    // An Arabic dual is its own count.
    auto unit = text::lower(length.group(3) ? length[3] : length[2]);
    const auto count = length.group(3) ? std::string_view{"2"} : length[1];
    if (unit == "d")
        unit = "days";
    else if (text::is_one_of(unit, {"w", "wk", "wks"}))
        unit = "weeks";
    const auto phrase = fmt::format("free trial {} {}", count, unit);
    const auto read = dates::trial_length(pattern::Text{phrase});
    return read ? read->after(today) : std::nullopt;
}

/// A typed name is the catalogue's when it is one of its names, or the first word of one: "adobe".
std::optional<std::string> service_name(std::string_view words)
{
    const auto without_trial = TRIAL_WORDS.remove_all(words);
    std::string kept;
    // Taking words out leaves double blanks, which would spoil the comparison with catalogue
    // names, so the rest is joined again with single ones.
    for (const auto word : text::split(without_trial, ' '))
        if (!word.empty())
            kept += (kept.empty() ? "" : " ") + std::string{word};
    // Comes after the trial words are gone, because they can hide a connector's place: "Acme until
    // free trial" first has to become "Acme until".
    const auto without_connectors = TRAILING_CONNECTORS.remove_all(kept);
    const std::string name{text::strip(text::trim(without_connectors), ",;:-")};
    if (name.empty())
        return std::nullopt;
    if (const catalogue::Service* known = catalogue::find(name))
        return known->name;
    // Only names of several words are tried here, and the first in the catalogue's order wins if
    // some share a first word.
    for (const catalogue::Service& service : catalogue::all())
        if (const auto first = text::split(service.name, ' ');
            first.size() > 1 && text::equal_ignoring_ascii_case(first.front(), name))
            return service.name;
    // A name the catalogue does not know is kept as typed, less the words removed above.
    return name;
}

} // namespace

QuickGuess parse(std::string_view line, Day today)
{
    const auto normalised = detect::normalise(line);
    const pattern::Text text{normalised};
    const auto dates = dates::find_all(text, today);
    const auto length = LENGTH.find(text);
    // "Probemonat", "mois offert": a free month or week needs no count.
    const auto uncounted = length ? std::nullopt : dates::stated_length(text);

    QuickGuess guess;
    // A usable date outranks a length in the same line, and a length with a count outranks one
    // without.
    if (const auto coming = coming_day(text, dates, today))
        guess.ends_on = coming;
    else if (length)
        guess.ends_on = end_by_length(*length, today);
    else if (uncounted)
        guess.ends_on = uncounted->length.after(today);
    // The start is assumed to be today, and only when an end was found.
    if (guess.ends_on)
        guess.started_on = today;

    if (const auto price = prices::find_price(text)) {
        guess.price = price->amount;
        guess.billing_period = price->period;
    }

    const auto mark = MONEY_MARK.find(text);
    const auto all = normalised.size();
    // Whatever is missing counts as the end of the line, so it never shortens the name. For money,
    // start_of_amount is needed because the mark in "Acme 9,99€" is just "9€"; cutting there would
    // leave "Acme 9,9". A line that opens with one of these gives an empty name, hence no service.
    const auto name_end =
        std::min({dates.empty() ? all : dates.front().start, length ? length->start : all,
                  uncounted ? uncounted->start : all, mark ? prices::start_of_amount(text, *mark) : all});
    guess.service = service_name(text.window(0, name_end).str());
    return guess;
}

std::vector<std::string> suggest(std::string_view typed)
{
    const auto start = text::lower(text::trim(typed));
    // Every name starts with an empty string, so without this a blank field would suggest the head
    // of the catalogue.
    if (start.empty())
        return {};

    std::vector<std::string> names;
    // Kept apart so that names beginning with the typed text come first. Typed text with a blank
    // in it can match only from the beginning, since the single words hold none.
    std::vector<std::string> by_later_word;
    for (const catalogue::Service& service : catalogue::all()) {
        const auto name = text::lower(service.name);
        if (name.starts_with(start))
            names.push_back(service.name);
        else if (std::ranges::any_of(text::split(name, ' '), [&](auto word) { return word.starts_with(start); }))
            by_later_word.push_back(service.name);
    }
    names.insert(names.end(), by_later_word.begin(), by_later_word.end());
    // The smaller of the two sizes, as a plain resize to the limit would fill a short list up with
    // empty names.
    names.resize(std::min(names.size(), most_suggestions));
    return names;
}

} // namespace keldora::quick
