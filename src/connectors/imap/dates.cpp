#include "connectors/imap/dates.hpp"

#include "base/iso_time.hpp"
#include "base/text.hpp"

namespace keldora::imap {
namespace {

std::string_view short_month(Day day)
{
    return month_name(day).substr(0, 3);
}

/// 0 for a name that is no month's.
int month_number(std::string_view name)
{
    for (unsigned month = 1; month <= 12; ++month)
        if (text::equal_ignoring_ascii_case(name, short_month(Day{std::chrono::year{2000} / month / 1})))
            return static_cast<int>(month);
    return 0;
}

} // namespace

std::string format_day(Day day)
{
    return fmt::format("{:02}-{}-{:04}", day_of_month(day), short_month(day), year_of(day));
}

std::optional<UtcMoment> parse_date_time(std::string_view written)
{
    const auto words = text::words(written);
    if (words.size() != 3 || words[2].size() != 5)
        return std::nullopt;
    const auto date = text::split(words[0], '-');
    if (date.size() != 3)
        return std::nullopt;

    // A server may leave out the day's leading zero, which a day in full has.
    const auto instant = iso::parse_utc(fmt::format("{}-{:02}-{:0>2}T{}{}:{}", date[2], month_number(date[1]), date[0],
                                                    words[1], words[2].substr(0, 3), words[2].substr(3)));
    return instant ? std::optional{*instant} : std::nullopt;
}

} // namespace keldora::imap
