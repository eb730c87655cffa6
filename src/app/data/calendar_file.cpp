/*
 * Builds the text of an iCalendar file with a quarter-hour event, and an alarm at its start, for
 * each active trial that still has time before its end date. `write` picks the trials,
 * `event_start` sets the time or rules the trial out, and `append_event` passes each line through
 * `fold`, which also ends it.
 */
#include "app/data/calendar_file.hpp"

#include "base/iso_time.hpp"
#include "base/text.hpp"
#include "core/money.hpp"
#include "detect/catalogue.hpp"

#include <fmt/format.h>

namespace keldora::app::calendar {
namespace {

constexpr std::size_t longest_line = 75;

std::string escape(std::string_view value)
{
    std::string escaped;
    for (std::size_t offset = 0; offset < value.size();) {
        const char32_t character = text::next_character(value, offset);
        if (character == '\\' || character == ';' || character == ',')
            escaped += '\\';
        // Tested before the controls, as a newline is one itself and would be dropped.
        if (character == '\n')
            escaped += "\\n";
        else if (!text::is_control(character))
            text::append(escaped, character);
    }
    return escaped;
}

void fold(std::string& file, std::string_view line)
{
    // A continuation line begins with a space that counts towards the limit, so it has room for
    // one byte less: 200 ASCII bytes become pieces of 75, 74 and 51.
    for (std::size_t room = longest_line; line.size() > room; room = longest_line - 1) {
        const auto piece = text::first_bytes(line, room);
        file.append(piece).append("\r\n ");
        line.remove_prefix(piece.size());
    }
    file.append(line).append("\r\n");
}

/// 20261219T093000
std::string compact(LocalMoment moment)
{
    auto written = iso::format(LocalMoment{std::chrono::floor<std::chrono::seconds>(moment)});
    std::erase_if(written, [](char byte) { return byte == '-' || byte == ':'; });
    return written;
}

std::string price_text(const Trial& trial)
{
    if (const auto price = money::of_trial(trial))
        return " " + money::format(*price);
    return trial.kind == TrialKind::subscription ? " its next payment" : "";
}

void append_event(std::string& file, const Trial& trial, Day ends_on, LocalMoment start, UtcMoment stamp)
{
    const bool renews = trial.kind == TrialKind::subscription;
    const auto summary = escape(renews ? trial.service + " renews tomorrow" : "Last day to cancel " + trial.service);
    const auto link = catalogue::cancel_link(trial.service, trial.cancel_url);
    const auto description =
        fmt::format("{}{} on {} {} {:04}.\nCancel here: {}", renews ? "It takes" : "The trial charges",
                    price_text(trial), day_of_month(ends_on), month_name(ends_on), year_of(ends_on), link);

    fold(file, "BEGIN:VEVENT");
    // The same trial gets the same UID in every file, by which a calendar can recognise it.
    fold(file, fmt::format("UID:keldora-{}@keldora.invalid", trial.id));
    fold(file, "DTSTAMP:" + compact(utc_wall_clock(stamp)) + "Z");
    // Without a Z this is wall-clock time in whatever zone the calendar is in. A start counted
    // from now can have seconds, which are cut off.
    fold(file, "DTSTART:" + compact(std::chrono::floor<std::chrono::minutes>(start)));
    fold(file, "DURATION:PT15M");
    fold(file, "SUMMARY:" + summary);
    fold(file, "DESCRIPTION:" + escape(description));
    // A URL isn't a text value, so it takes no backslashes, but a line break in it would begin a
    // new property.
    fold(file, "URL:" + text::replace_controls(link, ""));
    fold(file, "TRANSP:TRANSPARENT");
    fold(file, "BEGIN:VALARM");
    fold(file, "ACTION:DISPLAY");
    fold(file, "DESCRIPTION:" + summary);
    fold(file, "TRIGGER:PT0M");
    fold(file, "END:VALARM");
    fold(file, "END:VEVENT");
}

} // namespace

std::optional<LocalMoment> event_start(Day ends_on, LocalMoment now, TimeOfDay notify_at)
{
    if (const auto usual = at(ends_on - Days{1}, notify_at); now < usual)
        return usual;
    // The usual time has passed: with an end on the 19th, 10:00 on the 18th gives 10:30, while
    // 23:40 would give 00:10 on the 19th and so no event. Either way a start falls on the day
    // before the end, as "tomorrow" in the summary needs.
    if (const auto soon = now + std::chrono::minutes{30}; day_of(soon) < ends_on)
        return soon;
    return std::nullopt;
}

std::optional<std::string> write(std::span<const Trial> trials, Now now, TimeOfDay notify_at)
{
    std::string events;
    for (const Trial& trial : trials)
        if (trial.status == Status::active && trial.ends_on)
            if (const auto start = event_start(*trial.ends_on, now.local(), notify_at))
                append_event(events, trial, *trial.ends_on, *start, now.instant);
    if (events.empty())
        return std::nullopt;

    return "BEGIN:VCALENDAR\r\n"
           "VERSION:2.0\r\n"
           "PRODID:-//Keldora//Keldora//EN\r\n"
           "CALSCALE:GREGORIAN\r\n" +
           events + "END:VCALENDAR\r\n";
}

} // namespace keldora::app::calendar
