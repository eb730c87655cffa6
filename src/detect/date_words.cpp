/*
 * Holds the names of months, weekdays and small numbers in constant tables and reads those tables
 * in both directions. One way they become alternations for a pattern; the other way a word that
 * such a pattern captured is lowered and looked up again for its value. A form added to a table
 * therefore reaches the patterns and the lookup together. Units of time are told by their stems
 * instead, and become a length in days or calendar months. No call changes any state, so the order
 * of calls is free.
 */
#include "detect/date_words.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <span>
#include <vector>

namespace keldora::dates {
namespace {

/// How one language names the months and the days of the week: in full and short, and without the accents that
/// people leave out. A short month may be followed by its full stop, which the patterns allow for.
struct Calendar {
    // From January. Each entry holds the forms of one month, split by "|", and its position gives
    // the month's number.
    std::string_view months[12];
    std::string_view weekdays[7]; ///< From Sunday.
    /// These stand for a day only with their full stop: "so", "do" and "mar" are words of their own.
    std::string_view short_weekdays[7];
};

// English must stay first, because `english_month_words` takes the first calendar alone. The
// lookups go through the languages in this order and the first match wins. A form that two
// languages share should mean the same in both, as "mar" is Tuesday in Spanish and French.
constexpr Calendar calendars[] = {
    // English
    {{"january|jan", "february|feb", "march|mar", "april|apr", "may", "june|jun", "july|jul", "august|aug",
      "september|sept|sep", "october|oct", "november|nov", "december|dec"},
     {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"},
     {"sun", "mon", "tue|tues", "wed", "thu|thur|thurs", "fri", "sat"}},
    // Portuguese
    {{"janeiro|jan", "fevereiro|fev", "março|marco|mar", "abril|abr", "maio|mai", "junho|jun", "julho|jul",
      "agosto|ago", "setembro|set", "outubro|out", "novembro|nov", "dezembro|dez"},
     {"domingo", "segunda-feira|segunda", "terça-feira|terca-feira|terça|terca", "quarta-feira|quarta",
      "quinta-feira|quinta", "sexta-feira|sexta", "sábado|sabado"},
     {"dom", "seg", "ter", "qua", "qui", "sex", "sáb|sab"}},
    // Spanish
    {{"enero|ene", "febrero|feb", "marzo|mar", "abril|abr", "mayo|may", "junio|jun", "julio|jul", "agosto|ago",
      "septiembre|setiembre|sept|sep|set", "octubre|oct", "noviembre|nov", "diciembre|dic"},
     {"domingo", "lunes", "martes", "miércoles|miercoles", "jueves", "viernes", "sábado|sabado"},
     {"dom", "lun", "mar", "mié|mie", "jue", "vie", "sáb|sab"}},
    // French
    {{"janvier|janv|jan", "février|fevrier|févr|fevr|fév|fev", "mars", "avril|avr", "mai", "juin", "juillet|juil",
      "août|aout", "septembre|sept", "octobre|oct", "novembre|nov", "décembre|decembre|déc|dec"},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim", "lun", "mar", "mer", "jeu", "ven", "sam"}},
    // German, with the Austrian names
    {{"januar|jänner|jaenner|jan|jän", "februar|feber|feb", "märz|maerz|marz|mär|mrz", "april|apr", "mai", "juni|jun",
      "juli|jul", "august|aug", "september|sept|sep", "oktober|okt", "november|nov", "dezember|dez"},
     {"sonntag", "montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag|sonnabend"},
     {"so", "mo", "di", "mi", "do", "fr", "sa"}},
    // Hindi, in Devanagari and romanised
    {{"जनवरी|जन", "फरवरी|फर", "मार्च", "अप्रैल|अप्रेल|अप्रै", "मई", "जून", "जुलाई|जुल", "अगस्त|अग", "सितंबर|सितम्बर|सित",
      "अक्टूबर|अक्तूबर|अक्टू|अक्तू", "नवंबर|नवम्बर|नव", "दिसंबर|दिसम्बर|दिस"},
     {"रविवार|इतवार|ravivar|raviwar|itwar", "सोमवार|somvar|somwar", "मंगलवार|mangalvar|mangalwar",
      "बुधवार|budhvar|budhwar", "गुरुवार|बृहस्पतिवार|वीरवार|guruvar|guruwar", "शुक्रवार|shukravar|shukrawar",
      "शनिवार|shanivar|shaniwar"},
     {"रवि", "सोम", "मंगल", "बुध", "गुरु", "शुक्र", "शनि"}},
    // Arabic: the Egyptian and Gulf names, the Levantine and Iraqi ones, and those of the Maghreb
    {{"يناير|كانون الثاني|كانون ثاني|جانفي", "فبراير|شباط|فيفري", "مارس|اذار", "ابريل|نيسان|افريل", "مايو|ايار|ماي",
      "يونيو|يونية|حزيران|جوان", "يوليو|يولية|تموز|جويلية|يوليوز", "اغسطس|اب|غشت|اوت", "سبتمبر|ايلول|شتنبر",
      "اكتوبر|تشرين الاول|تشرين اول", "نوفمبر|تشرين الثاني|تشرين ثاني|نونبر", "ديسمبر|كانون الاول|كانون اول|دجنبر"},
     {"الاحد", "الاثنين", "الثلاثاء", "الاربعاء", "الخميس", "الجمعة", "السبت"},
     {}},
};

// Arabic counts two with a dual of the unit itself: "يومين", "شهرين", "اسبوعين".
constexpr std::pair<int, std::string_view> number_words[] = {
    {1, "one|um|un|uma|uno|una|une|ein|eine|einen|einem|einer|एक|واحد"},
    {2, "two|dos|dois|duas|deux|zwei|दो|يومين|يومان|شهرين|شهران|اسبوعين|اسبوعان"},
    {3, "three|tres|três|trois|drei|तीन|ثلاثة|ثلاث"},
    {4, "four|quatro|cuatro|quatre|vier|चार|اربعة|اربع"},
    {5, "five|cinco|cinq|fünf|पांच|पाँच|خمسة"},
    {6, "six|seis|sechs|छह|ستة"},
    {7, "seven|sete|siete|sept|sieben|सात|سبعة|سبع"},
    {8, "eight|acht"},
    {10, "ten|dez|diez|dix|zehn|दस|عشرة"},
    {14, "fourteen|catorze|catorce|quatorze|vierzehn|चौदह"},
    {15, "fifteen|quince|quinze|fünfzehn|पंद्रह"},
    {30, "thirty|trinta|treinta|trente|dreißig|तीस|ثلاثين|ثلاثون"},
};

// The word must equal a whole form: "sept" is in "september|sept|sep", but "septem" is not. Empty
// forms, such as the Arabic short weekdays, match nothing, not even an empty word.
bool is_one_of(std::string_view word, std::string_view forms)
{
    return !forms.empty() && std::ranges::count(text::split(forms, '|'), word) > 0;
}

// Compares beginnings only, so one stem covers plurals and cases: "wo" takes "woche" and "wochen".
bool starts_with_any(std::string_view word, std::string_view stems)
{
    return std::ranges::any_of(text::split(stems, '|'), [&](auto stem) { return word.starts_with(stem); });
}

/// Every form of the names, once each. The longest come first, so that "segunda-feira" wins over "segunda".
template <std::size_t Count>
std::string alternatives(std::span<const Calendar> languages, std::string_view (Calendar::*names)[Count])
{
    // Languages share many forms, such as "abril", and each is kept once, where it first appears.
    // Empty entries are left out, since an empty alternative would match anywhere.
    std::vector<std::string_view> forms;
    for (const Calendar& calendar : languages)
        for (const auto name : calendar.*names)
            for (const auto form : text::split(name, '|'))
                if (!form.empty() && std::ranges::find(forms, form) == forms.end())
                    forms.push_back(form);
    // The size is in bytes, not letters, but a form is still longer than any prefix of it, which
    // is all the order needs. Forms of equal size keep the order of the tables.
    std::ranges::stable_sort(forms, std::greater{}, &std::string_view::size);
    std::string joined;
    for (const auto form : forms)
        joined.append(joined.empty() ? "" : "|").append(form);
    return joined;
}

// `names` chooses the full or the short forms. The index serves as the weekday itself, since
// `std::chrono::weekday{0}` is Sunday, like the first entry.
std::optional<std::chrono::weekday> weekday_in(std::string_view word, std::string_view (Calendar::*names)[7])
{
    for (const Calendar& calendar : calendars)
        for (unsigned day = 0; day < 7; ++day)
            if (is_one_of(word, (calendar.*names)[day]))
                return std::chrono::weekday{day};
    return std::nullopt;
}

} // namespace

std::optional<Day> Length::after(Day day) const
{
    // Months go by the calendar and are not turned into 30 days each.
    return unit == Unit::months ? add_months(day, count) : add_days(day, count);
}

std::string month_words()
{
    return alternatives(calendars, &Calendar::months);
}

std::string english_month_words()
{
    // Only the first calendar, so that a pattern with the month before the day doesn't take in the
    // other languages' names.
    return alternatives(std::span{calendars}.first(1), &Calendar::months);
}

std::string weekday_words()
{
    return alternatives(calendars, &Calendar::weekdays);
}

std::string short_weekday_words()
{
    return alternatives(calendars, &Calendar::short_weekdays);
}

std::optional<int> month_number(std::string_view word)
{
    // The tables are in lower case and the comparison is exact, so "Fev" has to become "fev"
    // before Portuguese gives 2. A full stop must already be gone.
    const auto lowered = text::lower(word);
    for (const Calendar& calendar : calendars)
        for (int month = 1; const auto forms : calendar.months) {
            if (is_one_of(lowered, forms))
                return month;
            ++month;
        }
    return std::nullopt;
}

std::optional<std::chrono::weekday> weekday_of(std::string_view word)
{
    const auto lowered = text::lower(word);
    // A full name in any language goes before a short one. "Fr" is no full name, so the second
    // search finds it in German and gives Friday.
    const auto full = weekday_in(lowered, &Calendar::weekdays);
    return full ? full : weekday_in(lowered, &Calendar::short_weekdays);
}

// Digits are tried first. An empty optional compares less than 0, so a failed parse and a negative
// number both go on to the words, where "-5" finds nothing. The tables have gaps, and a number
// word outside them gives none.
std::optional<int> number_value(std::string_view word)
{
    // A count may be written "+5", but never below zero.
    if (const auto number = text::parse_number<int>(word.substr(word.starts_with('+') ? 1 : 0)); number >= 0)
        return number;
    const auto lowered = text::lower(word);
    // Here "sept" is the French seven, while `month_number` reads the same word as September.
    for (const auto& [value, words] : number_words)
        if (is_one_of(lowered, words))
            return value;
    return std::nullopt;
}

Length length_of(int count, std::string_view unit)
{
    const auto word = text::lower(unit);
    // Two weeks become 14 days, so weeks need no unit of their own.
    if (starts_with_any(word, "we|wo|wö|sem|haf|हफ|सप्ताह|اسب|اسابيع"))
        return {count * 7};
    // A bare "m" covers "month", "mes", "mois" and "monat" at once. The search inside the word is
    // for German compounds such as "probemonat", which begin with something else.
    if (starts_with_any(word, "m|मह|माह|شهر|اشهر|شهور") || text::contains(word, "monat"))
        return {count, Length::Unit::months};
    // Adding 23 before the division rounds up: 36 hours give 59 / 24 = 2 days, 48 give 71 / 24 =
    // 2, and 0 stays 0.
    if (starts_with_any(word, "ho|heu|stu"))
        return {(count + 23) / 24};
    return {count};
}

} // namespace keldora::dates
