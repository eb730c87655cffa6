/*
 * Reads and writes days, times and moments in ISO 8601 form. To read, a cursor takes fields off
 * the front of the text, with the larger forms built from the smaller ones, and the first field
 * that doesn't fit ends the parse. A shared wrapper picks the form to read and refuses whatever is
 * left over. Writing also puts the larger forms together from the smaller ones.
 */
#include "base/iso_time.hpp"

#include "base/text.hpp"

#include <fmt/compile.h>

namespace keldora::iso {
namespace {

using namespace std::chrono;

constexpr auto out_of_range = "input is out of range";

/// Takes the fields of a day or a time off the front of a text.
class Fields {
public:
    explicit Fields(std::string_view text) : rest_{text} {}

    Result<Day> day()
    {
        // Written in full or not at all: "2026-1-5" and "26-01-05" are somebody's guess at the form.
        const int year = TRY(exactly(4, 9999));
        TRY(expect("-"));
        const int month = TRY(exactly(2, 12));
        TRY(expect("-"));
        // The bounds alone would let 2026-02-30 or a month 00 through, so the three numbers still
        // have to make a day together.
        if (const auto date = make_day(year, month, TRY(exactly(2, 31))))
            return *date;
        return fail(out_of_range);
    }

    Result<TimeOfDay> hour_minute()
    {
        const int hour = TRY(number(2, 23));
        TRY(expect(":"));
        return time_of_day(hour, TRY(number(2, 59)));
    }

    Result<TimeOfDay> time()
    {
        auto clock = TRY(hour_minute());
        // A fraction is looked for only behind seconds: "9:30.5" leaves ".5" unread, which the
        // whole parse then refuses.
        if (skip(":")) {
            clock.since_midnight += seconds{TRY(number(2, 59))};
            if (skip("."))
                clock.since_midnight += TRY(fraction());
        }
        return clock;
    }

    Result<LocalMoment> local()
    {
        const Day date = TRY(day());
        TRY(expect("Tt "));
        return at(date, TRY(time()));
    }

    Result<UtcMoment> utc()
    {
        const auto shown = as_utc(TRY(local()));
        if (rest_.empty() || skip("Zz"))
            return shown;
        // Noted before `expect` takes the sign off the text.
        const bool west = rest_.starts_with('-');
        TRY(expect("+-"));
        const auto offset = TRY(hour_minute()).since_midnight;
        // Clocks east of UTC are ahead of it, so their offset is taken off: 09:30+02:00 is 07:30
        // UTC, while 09:30-05:00 is 14:30 UTC.
        return west ? shown + offset : shown - offset;
    }

    [[nodiscard]] bool done() const { return rest_.empty(); }

private:
    [[nodiscard]] bool at_digit() const { return !rest_.empty() && text::is_ascii_digit(rest_.front()); }

    [[nodiscard]] auto mismatch() const
    {
        return fail(rest_.empty() ? "premature end of input" : "input contains invalid characters");
    }

    // Needs `at_digit` to be true first, since an empty text has no front.
    int take_digit()
    {
        const int digit = rest_.front() - '0';
        rest_.remove_prefix(1);
        return digit;
    }

    bool skip(std::string_view any_of)
    {
        if (rest_.empty() || any_of.find(rest_.front()) == std::string_view::npos)
            return false;
        rest_.remove_prefix(1);
        return true;
    }

    Result<> expect(std::string_view any_of)
    {
        if (!skip(any_of))
            return mismatch();
        return {};
    }

    // Reads at least one digit and stops after `most_digits` even if more follow. The surplus
    // trips the next step: in "123:00" the hour is 12, and the colon is then expected where the 3
    // stands.
    Result<int> number(int most_digits, int highest)
    {
        if (!at_digit())
            return mismatch();
        int value = 0;
        for (; most_digits > 0 && at_digit(); --most_digits)
            value = value * 10 + take_digit();
        if (value > highest)
            return fail(out_of_range);
        return value;
    }

    Result<int> exactly(int digits, int highest)
    {
        // The number of digits read shows in how much shorter the rest has become, which tells
        // "05" from "5" although both have the value 5.
        const auto before = rest_.size();
        const int value = TRY(number(digits, highest));
        if (before - rest_.size() != static_cast<std::size_t>(digits))
            return mismatch();
        return value;
    }

    Result<Duration> fraction()
    {
        if (!at_digit())
            return mismatch();
        Duration sum{};
        // The first digit counts 100 ms, the next 10 ms and so on: ".25" gives 200 + 50 ms. Once
        // the division has brought `place` down to zero, further digits are still consumed but add
        // nothing, so a long fraction is cut off and not rounded.
        for (Duration place = milliseconds{100}; at_digit(); place /= 10)
            sum += place * take_digit();
        return sum;
    }

    // What is still unread. It only views the caller's text, which must outlive this object.
    std::string_view rest_;
};

// Runs the given reader of `Fields` and insists that it used up the text: "2026-12-19x" holds a
// valid day but fails on the "x".
template <class T>
Result<T> parse_whole(std::string_view text, Result<T> (Fields::*read)())
{
    Fields fields{text};
    const T value = TRY((fields.*read)());
    if (!fields.done())
        return fail("trailing input");
    return value;
}

std::string fraction_text(Duration fraction)
{
    const auto micros = fraction.count();
    if (micros == 0)
        return {};
    // Whole milliseconds take three digits, anything finer six: 250,000 gives ".250" and 250,001
    // gives ".250001". The leading zeros matter, as 5,000 has to become ".005".
    return micros % 1000 == 0 ? fmt::format(FMT_COMPILE(".{:03}"), micros / 1000)
                              : fmt::format(FMT_COMPILE(".{:06}"), micros);
}

} // namespace

// Compiled formats: a state writes several days and moments for each of thousands of records.
std::string format(Day day)
{
    return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02}"), year_of(day), month_of(day), day_of_month(day));
}

std::string format(TimeOfDay time)
{
    const hh_mm_ss clock{time.since_midnight};
    return fmt::format(FMT_COMPILE("{:02}:{:02}:{:02}{}"), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count(), fraction_text(clock.subseconds()));
}

std::string format(LocalMoment moment, char separator)
{
    return format(day_of(moment)) + separator + format(time_of(moment));
}

std::string format(UtcMoment instant)
{
    return format(utc_wall_clock(instant)) + 'Z';
}

// Seconds are cut off, not rounded: 09:30:59 gives 09:30.
std::string hour_minute(TimeOfDay time)
{
    const hh_mm_ss clock{time.since_midnight};
    return fmt::format(FMT_COMPILE("{:02}:{:02}"), clock.hours().count(), clock.minutes().count());
}

Result<Day> parse_day(std::string_view text)
{
    return parse_whole(text, &Fields::day);
}

Result<TimeOfDay> parse_hour_minute(std::string_view text)
{
    return parse_whole(text, &Fields::hour_minute);
}

Result<TimeOfDay> parse_time(std::string_view text)
{
    return parse_whole(text, &Fields::time);
}

Result<LocalMoment> parse_local(std::string_view text)
{
    return parse_whole(text, &Fields::local);
}

Result<UtcMoment> parse_utc(std::string_view text)
{
    return parse_whole(text, &Fields::utc);
}

} // namespace keldora::iso
