/*
 * Builds mail text with bare "\n" line ends, and lists the subjects of parsed messages in their
 * order.
 */
#include "support/mail.hpp"

#include "base/iso_time.hpp"

namespace keldora::test {

std::string date_header(UtcMoment instant)
{
    // Whole seconds keep a fraction out of the time.
    const auto moment = utc_wall_clock(std::chrono::floor<std::chrono::seconds>(instant));
    const auto day = day_of(moment);
    // A precision of 3 cuts the names: "Saturday" becomes "Sat".
    return fmt::format("{:.3}, {} {:.3} {} {} +0000", weekday_name(day), day_of_month(day), month_name(day),
                       year_of(day), iso::format(time_of(moment)));
}

std::string raw_mail(std::string_view subject, UtcMoment sent, std::string_view body)
{
    return fmt::format("From: Shop <news@shop.example>\nSubject: {}\nDate: {}\n\n{}", subject, date_header(sent), body);
}

std::string mbox_entry(std::string_view raw)
{
    // The "From " line opens the entry, with a fixed date unrelated to the mail's own. The added
    // line end leaves an empty line after a mail that ends in one.
    return fmt::format("From - Thu Jan  1 00:00:00 2026\n{}\n", raw);
}

std::vector<std::string> subjects_of(const std::vector<MailMessage>& messages)
{
    std::vector<std::string> subjects;
    for (const auto& message : messages)
        subjects.push_back(message.subject);
    return subjects;
}

} // namespace keldora::test
