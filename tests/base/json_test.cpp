/*
 * Pins down the JSON reader and writer through round trips, refusals and typed reads. Text is
 * parsed, then written again or taken as a C++ type, and the exact output or error message is
 * compared.
 */
#include "base/json.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(Json, KeepsKeyOrderAndTheKindOfEachNumber)
{
    // The last number is 2^64 - 1, too large for a signed integer, and 1.0 must not come back as
    // 1.
    constexpr auto text = R"({"z":1.0,"a":[1,-2,null,{"y":true,"b":"é"}],"m":18446744073709551615})";
    EXPECT_EQ(json::write(must(json::parse(text))), text);
    EXPECT_EQ(json::write(json::sorted(must(json::parse(R"({"z":[{"y":1,"b":2}],"a":0})")))),
              R"({"a":0,"z":[{"b":2,"y":1}]})");
    EXPECT_EQ(json::write(Json("caf\xE9")), "\"caf\uFFFD\"");
}

TEST(Json, RefusesWhatIsDoubtful)
{
    // The explicit length 3 keeps the zero byte inside the string. The last case nests 129 arrays,
    // one more than the 128 accepted below.
    const std::string cases[] = {
        "",
        "{} {}",
        R"({"a":{"b":1,"b":2}})",
        "\"\xFF\"",
        "1e999",
        std::string{"1\0x", 3},
        std::string(129, '[') + std::string(129, ']'),
    };
    for (const auto& text : cases)
        EXPECT_FALSE(json::parse(text)) << text;
    EXPECT_TRUE(json::parse(std::string(128, '[') + std::string(128, ']')));
}

TEST(Json, GivesValuesOnlyAsWhatTheyAre)
{
    EXPECT_EQ(error_of(json::parse_as<std::int64_t>("1.0")), "invalid type: floating point `1.0`, expected i64");
    // This is 2^63, one above the largest std::int64_t.
    EXPECT_EQ(error_of(json::parse_as<std::int64_t>("9223372036854775808")),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(must(json::parse_as<Status>(R"({"kept":null})")), Status::kept);
    EXPECT_EQ(error_of(json::parse_as<Status>("{}")), "invalid value: map, expected map with a single key");
    EXPECT_EQ(error_of(json::field<bool>(Json::object(), "on")), "missing field `on`");
    // An absent field is an error for a plain type but an empty value for an optional one.
    EXPECT_EQ(must(json::field<std::optional<bool>>(Json::object(), "on")), std::nullopt);
}

} // namespace
} // namespace keldora::test
