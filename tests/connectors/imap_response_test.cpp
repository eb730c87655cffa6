/*
 * Feeds raw server bytes to a fresh ResponseReader and compares the first Response, or the error
 * text, with what is expected. Ordinary answers come first, then ones that are endless, nested too
 * deep or out of range; the last test turns IMAP dates to and from text.
 */
#include "connectors/imap/response.hpp"

#include "connectors/imap/dates.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using namespace imap;
using imap::Status;

/// The first response in `bytes`, which arrive `piece` at a time.
Result<Response> first_response(std::string_view bytes, std::size_t piece = 4096)
{
    // Once `bytes` is used up the callback returns an empty string, which the reader reports as a
    // lost connection.
    return ResponseReader{}.next([&] {
        std::string next{bytes.substr(0, piece)};
        bytes.remove_prefix(next.size());
        return next;
    });
}

TEST(ImapResponse, IsReadHoweverItsBytesArrive)
{
    // The nine bytes after {9} look like a tagged answer and a closing bracket, so a reader that
    // went by line ends instead of counting would stop too early.
    const std::pair<std::string_view, Response> cases[] = {
        {"A1 no [ALERT] free text {5}\r\n", Status{"A1", Status::Word::no, "[ALERT] free text {5}"}},
        {"* OK\r\n", Status{"*", Status::Word::ok}},
        {"* SEARCH\r\n", Found{}},
        {"* search 4294967295 2 (MODSEQ 7)\r\n", Found{{4'294'967'295, 2}}},
        {"* 3 EXISTS\r\n", Exists{3}},
        {"* 3 RECENT\r\n", {}},
        {"* 1 FETCH (BODY[]<0> {9}\r\nA1 OK\r\n)\" UID 7)\r\n", Fetched{.uid = 7, .text = "A1 OK\r\n)\"", .number = 1}},
        {"* 1 FETCH (X (a (\")\" {1}\r\n()) uid 7 INTERNALDATE \"d\" RFC822 \"a\\\"\")\r\n",
         Fetched{.uid = 7, .internal_date = "d", .text = "a\"", .number = 1}},
        {"* 1 FETCH (BODY[HEADER.FIELDS (To)] {0}\r\n BODY[] NIL FLAGS (\\Seen))\r\n",
         Fetched{.headers = "", .number = 1}},
        {"* 12 FETCH (UID 9 RFC822.SIZE 4321)\r\n", Fetched{.uid = 9, .number = 12, .size = 4321}},
    };
    for (const auto& [bytes, expected] : cases)
        for (const std::size_t piece : {1, 4096})
            EXPECT_EQ(must(first_response(bytes, piece)), expected) << bytes;
}

TEST(ImapResponse, CannotTakeUnlimitedMemoryOrStack)
{
    // The text is cut to most_message_bytes, yet the whole literal must be taken off the stream,
    // or the UID behind it would be lost.
    const std::string whole(most_message_bytes + 5000, 'x');
    EXPECT_EQ(must(first_response(fmt::format("* 1 FETCH (BODY[] {{{}}}\r\n{} UID 7)\r\n", whole.size(), whole))),
              (Response{Fetched{.uid = 7, .text = whole.substr(5000), .number = 1}}));

    // The first length is the largest 64-bit number, so adding to it would wrap round. The open
    // brackets would use up the stack of a parser that calls itself for each one.
    const std::pair<std::string, std::string_view> cases[] = {
        {"* 1 FETCH (BODY[] {18446744073709551615}\r\nx", "connection lost"},
        {"* 1 FETCH (X " + std::string(200'000, '(') + "\r\n", "parse: a FETCH response ends too early"},
        {"* 1 FETCH (BODY[] {3} )\r\n", "parse: a literal is missing"},
        {"* SEARCH 4294967296\r\n", "parse: a search has found something that is no UID"},
        {"HTTP/1.1 400 Bad Request\r\n", "parse: this is not IMAP"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(error_of(first_response(bytes)), expected);
    // No line end ever comes here, so the reader itself has to give up.
    EXPECT_EQ(error_of(ResponseReader{}.next([&] { return whole; })), "parse: the answer is too long");
}

TEST(ImapDates, HaveEnglishMonths)
{
    EXPECT_EQ(format_day(day("2026-03-07")), "07-Mar-2026");
    // 09:30 at an offset of -0230 is 12:00 in UTC.
    EXPECT_EQ(parse_date_time(" 7-oct-2026 09:30:00 -0230"), utc("2026-10-07 12:00:00"));
    for (const auto* const text : {"", "07-Okt-2026 09:30:00 +0000", "31-Feb-2026 09:30:00 +0000", "7-Oct-2026 9 +1"})
        EXPECT_EQ(parse_date_time(text), std::nullopt) << text;
}

} // namespace
} // namespace keldora::test
