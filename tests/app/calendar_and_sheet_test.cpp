/*
 * Checks the calendar file written from trials: its lines, escapes, folds and times, and when
 * there is nothing to write. No application is needed, as the records, the present time and the
 * hour of the events are passed in. One helper splits the file at its line ends, and the other
 * builds on it to join folded lines again, so a test can look at either form.
 */
#include "app/data/calendar_file.hpp"
#include "base/text.hpp"
#include "support/builders.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using testing::Contains;
using testing::SizeIs;

/// The physical lines, each without its CR LF.
std::vector<std::string> physical_lines(std::string_view file)
{
    std::vector<std::string> lines;
    // Text after the last CR LF is dropped: "A\r\nB" gives "A" alone, so a line without its end
    // shows up as missing.
    for (std::size_t start = 0; start < file.size();) {
        const auto end = file.find("\r\n", start);
        if (end == std::string_view::npos)
            break;
        lines.emplace_back(file.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

/// The content lines, with their folds undone.
std::vector<std::string> content_lines(std::string_view file)
{
    std::vector<std::string> lines;
    // A fold is a line end and one blank, and just that blank is taken off: "SUMMARY:ab" and " cd"
    // become "SUMMARY:abcd".
    for (auto& line : physical_lines(file))
        if (line.starts_with(' ') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
    return lines;
}

const Now demo_now{utc("2026-12-19 10:00"), Zone::utc};

TEST(CalendarFile, HasOneEventForEachRunningRecordWithItsTextsEscaped)
{
    Trial priced = trial("Back\\slash; Co, Ltd", "2027-01-05", eur(999));
    priced.id = 7;
    // The escape ends before the `h`, which is no hex digit, so this is one control character and
    // then "here". It is expected to be left out of the file.
    priced.cancel_url = "https://example.org/cancel\x01here";
    Trial unpriced = subscription("Plain", "2027-01-05");
    unpriced.id = 8;
    Trial cancelled = trial("Gone", "2027-01-05");
    cancelled.status = Status::cancelled;
    // It ends today, so its last day to cancel, the 18th, is over and it gets no event.
    Trial soon = trial("Soon", "2026-12-19");
    const Trial records[] = {priced, cancelled, soon, unpriced};

    const auto file = app::calendar::write(records, demo_now, time_of_day(9, 0));
    ASSERT_TRUE(file);
    const auto lines = content_lines(*file);
    // Four lines of head, fifteen for each of the two events and one at the end make 35.
    EXPECT_THAT(lines, SizeIs(4 + 2 * 15 + 1));
    EXPECT_THAT(
        std::vector(lines.begin(), lines.begin() + 4),
        testing::ElementsAre("BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Keldora//Keldora//EN", "CALSCALE:GREGORIAN"));
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    EXPECT_TRUE(file->ends_with("END:VCALENDAR\r\n"));

    const std::vector first(lines.begin() + 4, lines.begin() + 19);
    EXPECT_EQ(first[0], "BEGIN:VEVENT");
    EXPECT_EQ(first[1], "UID:keldora-7@keldora.invalid");
    EXPECT_EQ(first[2], "DTSTAMP:20261219T100000Z");
    EXPECT_EQ(first[3], "DTSTART:20270104T090000");
    EXPECT_EQ(first[4], "DURATION:PT15M");
    EXPECT_EQ(first[5], R"(SUMMARY:Last day to cancel Back\\slash\; Co\, Ltd)");
    EXPECT_EQ(first[6], "DESCRIPTION:The trial charges €9.99 on 5 January 2027.\\nCancel here: "
                        "https://example.org/cancelhere");
    EXPECT_EQ(first[7], "URL:https://example.org/cancelhere");
    EXPECT_EQ(first[11], R"(DESCRIPTION:Last day to cancel Back\\slash\; Co\, Ltd)");
    EXPECT_EQ(first[14], "END:VEVENT");

    EXPECT_EQ(lines[19 + 5], "SUMMARY:Plain renews tomorrow");
    EXPECT_THAT(lines[19 + 6], testing::StartsWith("DESCRIPTION:It takes its next payment on 5 January 2027.\\n"));
}

TEST(CalendarFile, FoldsLongLinesWithoutSplittingACharacter)
{
    // After the 74 bytes of the summary's beginning, the euro sign's three no longer fit on the line.
    const auto service = std::string(47, 'a') + "€ü";
    const Trial records[] = {trial(service, "2027-01-05")};
    const auto file = app::calendar::write(records, demo_now, time_of_day(9, 0));
    ASSERT_TRUE(file);

    const auto lines = physical_lines(*file);
    for (const auto& line : lines) {
        // The limit counts bytes, not characters, and leaves out the CR LF, which `physical_lines`
        // has taken off.
        EXPECT_LE(line.size(), 75U) << line;
        EXPECT_TRUE(text::is_valid_utf8(line)) << line;
    }
    EXPECT_THAT(lines, Contains("SUMMARY:Last day to cancel " + std::string(47, 'a')));
    EXPECT_THAT(lines, Contains(" €ü"));
    EXPECT_THAT(content_lines(*file), Contains("SUMMARY:Last day to cancel " + service));
}

TEST(CalendarFile, IsNotWrittenWithoutAnEvent)
{
    Trial without_end = trial("Open", "2027-01-05");
    without_end.ends_on.reset();
    const Trial records[] = {without_end, trial("Tomorrow", "2026-12-20")};
    // For the trial ending on the 20th, the last day to cancel is the 19th itself. At 23:45 that
    // day no event is made any more; at 10:00 one still is, though nine o'clock has passed.
    EXPECT_FALSE(app::calendar::write(records, Now{utc("2026-12-19 23:45"), Zone::utc}, time_of_day(9, 0)));
    EXPECT_TRUE(app::calendar::write(records, demo_now, time_of_day(9, 0)));
}

} // namespace
} // namespace keldora::test
