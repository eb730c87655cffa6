#include "base/text.hpp"

#include <gtest/gtest.h>

namespace keldora::text {
namespace {

TEST(Text, RepairsWhatIsNotUtf8)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"9,99 € 😀", "9,99 € 😀"},
        {"caf\xE9!", "caf\uFFFD!"},
        {"cut \xE2\x82", "cut \uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(valid_utf8(bytes), expected);
}

TEST(Text, FindsWhatIsNotUtf8AnywhereInALongText)
{
    // Wherever it lies in a run of ASCII, and whatever run of ASCII follows it.
    for (const std::string_view wrong : {"\xE9", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"}) {
        for (std::size_t before = 0; before <= 17; ++before) {
            const auto text = std::string(before, 'a') + std::string{wrong} + std::string(17 - before, 'b');
            EXPECT_FALSE(is_valid_utf8(text)) << before;
            EXPECT_TRUE(is_valid_utf8(std::string(before, 'a') + "€😀" + std::string(17 - before, 'b'))) << before;
        }
    }
}

TEST(Text, LowersOnlyAsciiCapitalsWhereverTheyLie)
{
    // Every byte, at every place in a word of bytes and after it.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<char>(value);
        const char lowered = value >= 'A' && value <= 'Z' ? static_cast<char>(value + 'a' - 'A') : byte;
        for (std::size_t before = 0; before <= 17; ++before) {
            const auto text = std::string(before, 'Q') + byte + std::string(17 - before, '@');
            EXPECT_EQ(ascii_lower(text), std::string(before, 'q') + lowered + std::string(17 - before, '@'))
                << value << " after " << before;
        }
    }
    // The neighbours of each end of the capitals, and bytes beyond ASCII, stay.
    EXPECT_EQ(ascii_lower("@AZ[`az{\x80\xC1\xDA\xFF"), "@az[`az{\x80\xC1\xDA\xFF");
}

TEST(Text, IsCutOnlyBetweenCharacters)
{
    EXPECT_EQ(first_bytes("a€b", 3), "a");
    EXPECT_EQ(first_bytes("a€b", 4), "a€");
    EXPECT_EQ(first_bytes("a€b", 99), "a€b");
    EXPECT_EQ(first_characters("😀é€", 2), "😀é");
}

TEST(Text, KnowsUnicodeSpacesAndCase)
{
    EXPECT_EQ(trim("\u00A0\t a b\u2003\n"), "a b");
    EXPECT_EQ(trim("\u3000"), "");
    EXPECT_EQ(words(" a\u00A0é  c"), (std::vector<std::string_view>{"a", "é", "c"}));
    EXPECT_EQ(lower("ÉTÉ ΟΔΟΣ İ"), "été οδος i\u0307");
}

} // namespace
} // namespace keldora::text
