/*
 * Checks how settings are read from JSON, written back and brought into range. Reading comes first
 * and refuses text of the wrong type or form, with an exact message; what it accepts may still lie
 * outside what the Settings page offers. That second check is a separate call, keep_in_range,
 * which changes the object in place and returns a sentence for the user. Both object and array
 * input are covered, since settings can be read by name and by position.
 */
#include "base/json.hpp"
#include "core/settings.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace keldora::test {
namespace {

TEST(Settings, TakeDefaultsForWhatIsMissing)
{
    // The written text shows three rules at once: a key that is missing gets its default, an
    // unknown key is skipped whatever its value, and a time is written back in full, so "7:30"
    // becomes "07:30".
    EXPECT_EQ(json::write(must(json::parse_as<Settings>(R"({"notify_at":"7:30","island":false,"unknown":[1]})"))),
              R"({"first_warning_days":3,"final_warning":true,"notify_at":"07:30","quiet_hours":true,)"
              R"("quiet_from":"22:00","quiet_to":"08:00","appearance":"system","menu_bar_icon":true,)"
              R"("menu_bar_days":true,"menu_bar_only":false,"launch_at_login":false,"currency":"EUR",)"
              R"("onboarded":false,"subscriptions":false,"renewal_warning_days":7,"assistants":false,)"
              R"("island":false,"tell_found":true,"offers":false,"updates":true})");
}

TEST(Settings, KeepTheOrderInWhichTheyAreStoredAndSentByPosition)
{
    // Each value differs from its default, so a setting moved in the order reads into another's place.
    const std::pair<std::string_view, Json> in_order[] = {
        {"first_warning_days", 5}, {"final_warning", false},  {"notify_at", "06:15"},
        {"quiet_hours", false},    {"quiet_from", "21:00"},   {"quiet_to", "07:00"},
        {"appearance", "dark"},    {"menu_bar_icon", false},  {"menu_bar_days", false},
        {"menu_bar_only", true},   {"launch_at_login", true}, {"currency", "USD"},
        {"onboarded", true},       {"subscriptions", true},   {"renewal_warning_days", 9},
        {"assistants", true},      {"island", false},         {"tell_found", false},
        {"offers", true},          {"updates", false},
    };
    // Only the values go in, without their names, so their place in the table alone decides which
    // setting each one reaches.
    auto values = Json::array();
    for (const auto& [name, value] : in_order)
        values.push_back(value);
    const Json written = must(Settings::deserialize(values));
    // Has to stop the test on a mismatch, because the loop below moves `stored` along once for
    // each row and would run past the end of a shorter object. It also fails when a setting is
    // added without a row here.
    ASSERT_EQ(written.size(), std::size(in_order));
    auto stored = written.begin();
    for (const auto& [name, value] : in_order) {
        EXPECT_EQ(stored.key(), name);
        EXPECT_EQ(stored.value(), value) << name;
        ++stored;
    }
}

TEST(Settings, SayWhatIsWrongWithThem)
{
    // The numbers sit just outside what a u8 holds: 255 is still read, as a case of the next test
    // shows, while 256 and -1 are refused.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"3", "invalid type: integer `3`, expected struct Settings"},
        {R"({"island":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
        {R"({"first_warning_days":256})", "invalid value: integer `256`, expected u8"},
        {R"({"first_warning_days":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"notify_at":"07:30:00"})", "trailing input"},
        {R"({"notify_at":"7.30"})", "input contains invalid characters"},
        {R"({"notify_at":"7"})", "premature end of input"},
        {R"({"notify_at":"24:00"})", "input is out of range"},
        {R"({"appearance":"blue"})", "unknown variant `blue`, expected one of `system`, `light`, `dark`"},
        {R"({"onboarded":true,"onboarded":false})", "duplicate field `onboarded`"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(error_of(json::parse_as<Settings>(text)), expected) << text;
}

TEST(Settings, TakeTheirDefaultsForWhatThePageDoesNotOfferAndSaySo)
{
    const std::tuple<std::string_view, std::string_view, std::optional<std::string>> cases[] = {
        {R"({"first_warning_days":0,"renewal_warning_days":90,"currency":"JPY"})",
         R"({"first_warning_days":0,"renewal_warning_days":90,"currency":"JPY"})", std::nullopt},
        {R"({"first_warning_days":200})", R"({"first_warning_days":3,"renewal_warning_days":7,"currency":"EUR"})",
         "Some of Keldora's settings held what Settings doesn't offer, and are back to their defaults: the first "
         "warning 3 days ahead, not 200. Change them in Settings if you like."},
        {R"({"first_warning_days":91,"renewal_warning_days":255,"currency":"euro"})",
         R"({"first_warning_days":3,"renewal_warning_days":7,"currency":"EUR"})",
         "Some of Keldora's settings held what Settings doesn't offer, and are back to their defaults: the first "
         "warning 3 days ahead, not 91; the warning of a renewal 7 days ahead, not 255; the currency EUR, not "
         "\"euro\". Change them in Settings if you like."},
    };
    for (const auto& [text, expected, said] : cases) {
        // Not const, as keep_in_range replaces values in it. 200 gets this far because it fits a
        // u8; only the range check turns it into 3.
        auto settings = must(json::parse_as<Settings>(text));
        // No sentence comes back when nothing was replaced: 0 and 90 days stay, 91 doesn't.
        // Otherwise the sentence names only the replaced settings, each with its default and the
        // value it held.
        EXPECT_EQ(settings.keep_in_range(), said) << text;
        const Json kept = settings;
        EXPECT_EQ(json::write(Json{{"first_warning_days", kept["first_warning_days"]},
                                   {"renewal_warning_days", kept["renewal_warning_days"]},
                                   {"currency", kept["currency"]}}),
                  expected)
            << text;
    }
}

} // namespace
} // namespace keldora::test
