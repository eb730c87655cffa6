#include "detect/date_words.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora::dates {
namespace {

/// How the names of each month begin.
constexpr std::string_view month_stems[] = {
    "jan|ene|jän|يناير|كانون الثاني|جانفي|जनवरी",
    "feb|fev|fév|فبراير|شباط|فيفري|फरवरी",
    "mar|mär|mae|مارس|اذار|मार्च",
    "apr|abr|avr|ابريل|نيسان|افريل|अप्रैल",
    "may|mai|مايو|ايار|ماي|मई",
    "jun|juin|يونيو|حزيران|جوان|जून",
    "jul|juil|يوليو|تموز|جويلية|जुलाई",
    "aug|ago|aoû|aou|اغسطس|غشت|اوت|अगस्त",
    "sep|set|سبتمبر|ايلول|شتنبر|सित",
    "oct|okt|out|اكتوبر|تشرين الاول|अक्",
    "nov|نوفمبر|تشرين الثاني|نونبر|नव",
    "dec|dez|déc|dic|ديسمبر|كانون الاول|دجنبر|दिस",
};

constexpr std::pair<int, std::string_view> number_words[] = {
    {1, "one|um|un|uma|uno|una|une|ein|eine|einen|einem|einer|एक"},
    {2, "two|dos|dois|duas|deux|zwei|दो|يومين|يومان"},
    {3, "three|tres|três|trois|drei|तीन|ثلاثة"},
    {4, "four|quatro|cuatro|quatre|vier"},
    {5, "five|cinco|cinq|fünf"},
    {6, "six|seis|sechs"},
    {7, "seven|sete|siete|sept|sieben|سبعة"},
    {8, "eight|acht"},
    {10, "ten|dez|diez|dix|zehn|عشرة"},
    {14, "fourteen|catorze|catorce|quatorze|vierzehn"},
    {15, "fifteen|quince|quinze|fünfzehn"},
    {30, "thirty|trinta|treinta|trente|dreißig"},
};

bool starts_with_any(std::string_view word, std::string_view stems)
{
    return std::ranges::any_of(text::split(stems, '|'), [&](auto stem) { return word.starts_with(stem); });
}

} // namespace

std::optional<Day> Length::after(Day day) const
{
    return unit == Unit::months ? add_months(day, count) : add_days(day, count);
}

std::optional<int> month_number(std::string_view word)
{
    const auto lowered = text::lower(word);
    for (int month = 1; const auto stems : month_stems) {
        if (starts_with_any(lowered, stems))
            return month;
        ++month;
    }
    return std::nullopt;
}

std::optional<int> number_value(std::string_view word)
{
    // A count may be written "+5", but never below zero.
    if (const auto number = text::parse_number<int>(word.substr(word.starts_with('+') ? 1 : 0)); number >= 0)
        return number;
    const auto lowered = text::lower(word);
    for (const auto& [value, words] : number_words)
        if (std::ranges::count(text::split(words, '|'), lowered) > 0)
            return value;
    return std::nullopt;
}

Length length_of(int count, std::string_view unit)
{
    const auto word = text::lower(unit);
    if (starts_with_any(word, "we|wo|wö|sem|haf|हफ|सप्ताह|اسب|اسابيع"))
        return {count * 7};
    if (starts_with_any(word, "m|मह|شهر|اشهر") || text::contains(word, "monat"))
        return {count, Length::Unit::months};
    if (starts_with_any(word, "ho|heu|stu"))
        return {(count + 23) / 24};
    return {count};
}

} // namespace keldora::dates
