#include "detect/quick.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/dates.hpp"
#include "detect/mail_text.hpp"
#include "detect/prices.hpp"
#include "detect/trial_length.hpp"

namespace keldora {

void to_json(Json& json, const QuickGuess& guess)
{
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

namespace quick {
namespace {

using pattern::Pattern;

constexpr std::size_t most_suggestions = 8;

constinit const Pattern LENGTH{
    R"(\b(\d{1,3}|one|two|three)[ -]?(d|days?|dias?|días?|jours?|tage?|w|wks?|weeks?|semanas?|semaines?|)"
    R"(wochen?|months?|mês|meses|mes|mois|monate?)\b)"};
constinit const Pattern MONEY_MARK{
    R"((?:[€$£¥₹]|\b(?:eur|usd|gbp|chf|brl)\b) ?\d|\d ?(?:[€£]|\b(?:eur|usd|gbp|chf|brl)\b))"};
constinit const Pattern TRAILING_CONNECTORS{
    R"((?:[ ,;:-]+(?:until|till|ends?|ending|for|on|in|at|by|free|trial|até|hasta|jusqu'au|bis|por|)"
    R"(de))*[ ,;:-]*$)"};

std::optional<Day> end_by_length(const pattern::Match& length, Day today)
{
    auto unit = text::lower(length[2]);
    if (unit == "d")
        unit = "days";
    else if (text::is_one_of(unit, {"w", "wk", "wks"}))
        unit = "weeks";
    const auto phrase = fmt::format("free trial {} {}", length[1], unit);
    const auto read = dates::trial_length(pattern::Text{phrase});
    return read ? read->after(today) : std::nullopt;
}

std::optional<std::string> service_name(std::string_view words)
{
    const std::string name{text::trim(TRAILING_CONNECTORS.remove_all(words))};
    for (const Service& service : catalogue::all())
        if (text::equal_ignoring_ascii_case(service.name, name))
            return service.name;
    return name.empty() ? std::nullopt : std::optional{name};
}

} // namespace

QuickGuess parse(std::string_view line, Day today)
{
    const auto normalised = detect::normalise(line);
    const pattern::Text text{normalised};
    const auto dates = dates::find_all(text, today);
    const auto length = LENGTH.find(text);

    QuickGuess guess;
    const auto coming = std::ranges::find_if(dates, [&](const auto& date) { return date.day >= today; });
    if (coming != dates.end())
        guess.ends_on = coming->day;
    else if (length)
        guess.ends_on = end_by_length(*length, today);
    if (guess.ends_on)
        guess.started_on = today;

    if (const auto price = prices::find_price(text)) {
        guess.price = price->amount;
        guess.billing_period = price->period;
    }

    const auto mark = MONEY_MARK.find(text);
    const auto all = normalised.size();
    const auto name_end = std::min({dates.empty() ? all : dates.front().start, length ? length->start : all,
                                    mark ? prices::start_of_amount(text, *mark) : all});
    guess.service = service_name(text.window(0, name_end).str());
    return guess;
}

std::vector<std::string> suggest(std::string_view typed)
{
    const auto start = text::lower(text::trim(typed));
    if (start.empty())
        return {};

    std::vector<std::string> names;
    std::vector<std::string> by_later_word;
    for (const Service& service : catalogue::all()) {
        const auto name = text::lower(service.name);
        if (name.starts_with(start))
            names.push_back(service.name);
        else if (std::ranges::any_of(text::split(name, ' '), [&](auto word) { return word.starts_with(start); }))
            by_later_word.push_back(service.name);
    }
    names.insert(names.end(), by_later_word.begin(), by_later_word.end());
    names.resize(std::min(names.size(), most_suggestions));
    return names;
}

} // namespace quick
} // namespace keldora
