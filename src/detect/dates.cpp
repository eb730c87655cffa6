#include "detect/dates.hpp"

#include "base/text.hpp"
#include "detect/date_words.hpp"
#include "detect/phrases.hpp"
#include "detect/sentence.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>

namespace keldora::dates {

using pattern::Match;
using pattern::Pattern;

constinit const Pattern UNITS_LEFT{
    R"(\b(\d{1,3}|one|two|three|uma?|duas|dois|una?|dos|une?|deux|eine?|zwei) (days?|weeks?|dias?|semanas?|)"
    R"(días?|jours?|semaines?|tage?|wochen?) (?:left|de prueba restantes|d'essai restants|remaining|to go|)"
    R"(restantes|para (?:o fim|terminar|que termine)|restants?|verbleiben|übrig)\b)"};
constinit const Pattern UNITS_REMAIN{
    R"(\b(?:restam?(?:-te|-lhe)?|reste (?:plus )?que|faltam?|passam|quedan?|reste|plus que|noch) (\d{1,3}|)"
    R"(uma?|duas|dois|una?|dos|une?|deux|eine?|zwei) (dias?|días?|jours?|tage?|semanas?|semaines?|)"
    R"(wochen?)\b)"};
constinit const Pattern DAYS_REMAINING{R"(\b(?:days (?:remaining|left)|dias restantes|días restantes|jours restants|)"
                                       R"(verbleibende tage) ?: ?(\d{1,3})\b)"};

// A count in digits needs the word for days after it, or "بعد 3 اشهر" would be three days.
constinit const Pattern HINDI_ARABIC_COUNTDOWN{
    R"(\b(\d{1,2}) (?:दिन|दिनों|din) (?:में|बचे|बाकी|शेष|me|mein|bache|baaki))"
    R"(|\bبعد (?:(\d{1,2})(?: ايام| يوما?)|(يومين)(?: ايام| يوما?)?))"
    R"(|\bبقي (?:على [^.\n]{0,30})?(?:\b(\d{1,2})(?: ايام| يوما?)|(يومان)(?: ايام| يوما?)?))"
    R"(|\b(?:me|में) (\d{1,2}) (?:din|दिन)\b)"};

namespace {

std::string with_month(std::string_view before, std::string_view after)
{
    return fmt::format("{}({}){}", before, month_words(), after);
}

/// "Friday, ", "ven. ", "Fr., ": a day of the week that a date may begin with. Taken into the date, it leaves the words
/// before it, such as "on" or "à partir du", right before the date.
std::string weekday_ahead()
{
    return fmt::format(R"((?:\b(?:{}|(?:{})\.),? )?)", weekday_words(), short_weekday_words());
}

constinit const Pattern ISO{R"(\b(20\d\d)-(\d\d)-(\d\d)\b)"};
constinit const Pattern YEAR_FIRST{R"(\b(20\d\d)[/.](\d{1,2})[/.](\d{1,2})\b)"};
constinit const Pattern DASHED_MONTH_NAME{[] { return with_month(R"(\b(\d{1,2})[/-])", R"([/-](20\d\d)\b)"); }};
// Arabic mail pairs a month's two names, "12 شباط/فبراير 2027" or "12 فبراير (شباط) 2027": the year follows both.
constinit const Pattern DAY_THEN_MONTH{[] {
    return with_month(
        weekday_ahead() + R"(\b(\d{1,2})(?:st|nd|rd|th|er|º|\.)? ?(?:de |of )?\b)",
        fmt::format(R"(\b\.?(?: ?/ ?(?:{0})\b| \((?:{0})\))?(?:,? (?:de |del )?(\d{{4}})\b)?)", month_words()));
}};
constinit const Pattern MONTH_THEN_DAY{[] {
    return weekday_ahead() +
           fmt::format(R"(\b({})\b\.? (\d{{1,2}})(?:st|nd|rd|th)?\b(?:,? (\d{{4}})\b)?)", english_month_words());
}};
constinit const Pattern NUMERIC{[] { return weekday_ahead() + R"(\b(\d{1,2})([/.-])(\d{1,2})[/.-](20\d\d|\d\d)\b)"; }};
// "Freitag, 14.04." and "ven., 14/04": a day of the week, and a comma, before the date.
constinit const Pattern NUMERIC_WITHOUT_YEAR{[] {
    return R"(\b(?:dia|até(?: a| ao)?|em|el|hasta(?: el)?|jusqu'au|le|am|bis(?: zum)?|ab(?: dem)?|(?:)" +
           weekday_words() + "|(?:" + short_weekday_words() +
           R"()\.),|until|till|through|by|on|ends|حتى) ((\d{1,2})[/.](\d{1,2}))\b\.?(?:[^/\d€$]|$))";
}};
constinit const Pattern DAY_OF_MONTH{R"(\b(?:dia|día) (\d{1,2})\b( d[eo] (?:cada|mês|mes|todos)|/|:)?)"};
// "Na próxima sexta", "next Friday", "endet am Freitag", "vendredi prochain", "अगले शुक्रवार", "الجمعة القادمة". Mails
// tell of the past as well: "on Tuesday" alone is as often a day gone by, so only words that look ahead count. A day
// of the month or a month after the name makes it part of a date, which other forms read.
constinit const Pattern WEEKDAY_AFTER_WORD{[] {
    return R"(\b(?:next|this|coming|by|until|till|before|(?:ends?|ending|expires?|renews?|billed|charged|due) on|)"
           R"(n[ao]|n?est[ea]|próxim[oa]|até|este|hasta(?: el)?|antes del|)"
           R"((?:termina|vence|finaliza|acaba|renueva|cobrará) el|ce|d'ici|jusqu'à|avant|dès|prochain|termine|)"
           R"(expire|fin|renouvelé|prélevé|diesen|nächsten|kommenden|bis|)"
           R"(ab|(?:endet|läuft|verlängert sich|abgebucht|fällig) am|अगले|इस|agle|حتى|قبل|)"
           R"((?:تنتهي|ينتهي|ستنتهي|سينتهي|يتجدد|سيتجدد|الخصم|التجديد)(?: \w+)? (?:في )?يوم) ()" +
           weekday_words() + R"()\b(,? ?(?:dia |a |le |den |der |el |the )?\(?(?:\d|(?:)" + month_words() + R"()\b))?)";
}};
constinit const Pattern WEEKDAY_BEFORE_WORD{[] {
    return R"(\b()" + weekday_words() +
           R"() (?:prochaine?|que viene|que vem|próxim[oa]|तक|tak|القادمة?|المقبلة?)\b(,? ?\(?\d)?)";
}};

constinit const Pattern IN_UNITS{
    R"(\b(?:in|em|en|dans|within|daqui a|dentro de|nur noch|noch) (\d{1,3}|one|two|three|um|dois|três|uno|)"
    R"(dos|tres|deux|trois|zwei|drei|einem) (?:more )?(days?|dias?|días?|jours?|tag(?:en|e)?|hours?|horas?|)"
    R"(heures?|stunden|weeks?|semanas?|semaines?|wochen?)\b)"};
constinit const Pattern KAL{R"(\b(?:कल|kal)\b)"};
constinit const Pattern HINDI_PAST{R"((?:गया|गई|गए|चुका|चुकी|था|थी|gaya|gayi)\b)"};
constinit const Pattern DAY_AFTER_TOMORROW{
    R"(\b(?:the day after tomorrow|depois de amanhã|pasado mañana|après-demain|übermorgen)\b)"};
constinit const Pattern TOMORROW{R"(\b(tomorrow|amanhã|mañana|demain|morgen|غدا)\b)"};
constinit const Pattern TODAY{R"(\b(today|tonight|hoje|hoy|aujourd'hui|heute)\b)"};

/// Digits of other scripts match `\d` but have no value; -1 makes no date of any kind.
int number(std::string_view digits)
{
    return text::parse_number<int>(digits).value_or(-1);
}

/// Turns the matches of each form into days.
class Reader {
public:
    Reader(const pattern::Text& text, Day today) : text_{text}, today_{today} {}

    std::optional<Day> year_month_day(const Match& m) { return make_day(number(m[1]), number(m[2]), number(m[3])); }
    std::optional<Day> day_month_name(const Match& m)
    {
        if (is_english_out(m))
            return std::nullopt;
        return complete(m[3], month_number(m[2]), number(m[1]));
    }
    std::optional<Day> month_name_day(const Match& m) { return complete(m[3], month_number(m[1]), number(m[2])); }

    std::optional<Day> numeric(const Match& m)
    {
        const int first = number(m[1]);
        const int second = number(m[3]);
        const bool month_first =
            m[2] == "/" && first < 13 && (second >= 13 || (looks_american() && !has_euro_or_pound()));
        return month_first ? complete(m[4], first, second) : complete(m[4], second, first);
    }

    std::optional<Day> numeric_without_year(const Match& m)
    {
        const int first = number(m[2]);
        const int second = number(m[3]);
        const bool month_first = second >= 13 || (first < 13 && looks_american());
        return month_first ? complete("", first, second) : complete("", second, first);
    }

    std::optional<Day> next_day_of_month(const Match& m)
    {
        for (int ahead = 0; !m.group(2) && ahead < 3; ++ahead) {
            const Day month = add_months(today_, ahead).value_or(today_);
            if (const auto day = make_day(year_of(month), month_of(month), number(m[1])); day >= today_)
                return day;
        }
        return std::nullopt;
    }

    std::optional<Day> next_weekday(const Match& m)
    {
        const auto wanted = weekday_of(m[1]);
        if (m.group(2) || !wanted)
            return std::nullopt;
        return add_days(today_, 1 + (*wanted - std::chrono::weekday{today_ + Days{1}}).count());
    }

    std::optional<Day> units_ahead(const Match& m)
    {
        const auto count = number_value(m[1]);
        return count ? length_of(*count, m[2]).after(today_) : std::nullopt;
    }

    std::optional<Day> days_ahead(const Match& m)
    {
        const auto count = number_value(m[m.first_group()]);
        return count ? add_days(today_, *count) : std::nullopt;
    }

    /// "Kal" is yesterday as well as tomorrow; only the tense tells.
    std::optional<Day> kal(const Match& m)
    {
        return HINDI_PAST.matches(sentence::after(text_, m.end, 120)) ? std::nullopt : add_days(today_, 1);
    }

    template <int Count>
    std::optional<Day> fixed(const Match&)
    {
        return add_days(today_, Count);
    }

private:
    /// "Out" is October in Portuguese, but "3 out of 5" and "issue 2 out now" are English. In English mail only a
    /// year, "de" or the full stop of an abbreviation makes it a month.
    [[nodiscard]] bool is_english_out(const Match& m)
    {
        if (text::lower(m[2]) != "out" || !m[3].empty() || m.text.ends_with('.') ||
            text::contains(text::lower(m.text), "de "))
            return false;
        if (!english_)
            english_ = phrases::looks_english(text_);
        return *english_;
    }

    /// Without a year, a day more than two months back means next year's.
    [[nodiscard]] std::optional<Day> complete(std::string_view year_text, std::optional<int> month, int day) const
    {
        if (!month)
            return std::nullopt;
        if (!year_text.empty()) {
            const int year = number(year_text);
            return make_day(year >= 0 && year < 100 ? 2000 + year : year, *month, day);
        }
        const auto this_year = make_day(year_of(today_), *month, day);
        if (this_year && days_between(*this_year, today_) > 60)
            return make_day(year_of(today_) + 1, *month, day);
        return this_year;
    }

    bool looks_american()
    {
        if (!american_)
            american_ = text::contains(text_.str(), "$") && phrases::looks_english(text_);
        return *american_;
    }

    bool has_euro_or_pound()
    {
        if (!european_)
            european_ = text::contains(text_.str(), "€") || text::contains(text_.str(), "£");
        return *european_;
    }

    const pattern::Text& text_;
    Day today_;
    std::optional<bool> american_;
    std::optional<bool> european_;
    std::optional<bool> english_;
};

struct Pass {
    const Pattern& form;
    std::optional<Day> (Reader::*read)(const Match&);
    bool only_first_group = false; ///< The words around that group are not part of the date.
};

/// Where two forms could read the same words, the earlier one has them.
constexpr Pass passes[] = {
    {ISO, &Reader::year_month_day},
    {YEAR_FIRST, &Reader::year_month_day},
    {DASHED_MONTH_NAME, &Reader::day_month_name},
    {DAY_THEN_MONTH, &Reader::day_month_name},
    {MONTH_THEN_DAY, &Reader::month_name_day},
    {NUMERIC, &Reader::numeric},
    {NUMERIC_WITHOUT_YEAR, &Reader::numeric_without_year, true},
    {DAY_OF_MONTH, &Reader::next_day_of_month},
    {WEEKDAY_AFTER_WORD, &Reader::next_weekday, true},
    {WEEKDAY_BEFORE_WORD, &Reader::next_weekday, true},
    {IN_UNITS, &Reader::units_ahead},
    {UNITS_LEFT, &Reader::units_ahead},
    {UNITS_REMAIN, &Reader::units_ahead},
    {DAYS_REMAINING, &Reader::days_ahead},
    {HINDI_ARABIC_COUNTDOWN, &Reader::days_ahead},
    {KAL, &Reader::kal},
    {DAY_AFTER_TOMORROW, &Reader::fixed<2>},
    {TOMORROW, &Reader::fixed<1>},
    {TODAY, &Reader::fixed<0>},
};

/// Which forms the text holds at all, found in one pass, so that only those are searched for.
constinit const pattern::PatternSet any_form{[] {
    std::vector<const Pattern*> forms;
    for (const Pass& pass : passes)
        forms.push_back(&pass.form);
    return forms;
}};

/// The full stop after "5 Jan." may as well end the sentence; left out of the date, it still ends it for the
/// words around the date, so that the next sentence's words don't count as this one's.
pattern::Capture without_full_stop(pattern::Capture span)
{
    if (span.text.ends_with('.')) {
        --span.end;
        span.text.remove_suffix(1);
    }
    return span;
}

} // namespace

std::vector<FoundDate> find_all(const pattern::Text& text, Day today)
{
    Reader reader{text, today};
    std::map<std::size_t, FoundDate> by_end;
    const auto present = any_form.matching(text);
    for (std::size_t form = 0; form < std::size(passes); ++form) {
        if (!present[form])
            continue;
        const Pass& pass = passes[form];
        for (const Match& match : pass.form.find_all(text)) {
            const auto taken = pass.only_first_group ? match.group(1) : std::optional<pattern::Capture>{match};
            if (!taken)
                continue;
            const auto span = without_full_stop(*taken);
            if (const auto next = by_end.upper_bound(span.start); next != by_end.end() && next->second.start < span.end)
                continue;
            if (const auto day = (reader.*pass.read)(match))
                by_end[span.end] = {span.start, span.end, *day};
        }
    }

    std::vector<FoundDate> found;
    found.reserve(by_end.size());
    for (const auto& [end, date] : by_end)
        found.push_back(date);
    return found;
}

} // namespace keldora::dates
