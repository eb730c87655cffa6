/*
 * Holds the pattern engine to ICU's regular expressions, used here as the reference. Both sides
 * turn their matches into the same list of byte ranges, which are then compared for each phrase
 * list over the sample mails and some awkward letters. The other tests check that the engine's
 * quicker ways of answering agree with a plain search, and fix its rules for repeats, windows and
 * letters.
 */
#include "detect/dates.hpp"
#include "detect/mail_text.hpp"
#include "detect/phrases.hpp"
#include "detect/subscription_phrases.hpp"
#include "sample_mails.hpp"

#include <gtest/gtest.h>
#include <unicode/regex.h>

namespace keldora::test {
namespace {

using pattern::Pattern;
using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

/// Every match, each followed by its groups.
Spans ours(const Pattern& pattern, std::string_view text)
{
    Spans spans;
    for (const auto& match : pattern.find_all(pattern::Text{text})) {
        // A group that took no part is stored as -1, -1, which is also what ICU reports, so the
        // two lists can be compared directly.
        spans.emplace_back(match.start, match.end);
        for (const auto& group : match.groups)
            spans.emplace_back(group ? group->start : -1, group ? group->end : -1);
    }
    return spans;
}

/// ICU reads "ß" as "ss" and passes over marks at `\b`, so it is given the dialect's meaning in longhand.
std::string for_icu(std::string source)
{
    // The replacement contains no "\b", so searching again from the same place comes to an end.
    for (auto at = source.find("\\b"); at != std::string::npos; at = source.find("\\b", at))
        source.replace(at, 2, R"((?:(?<=\w)(?!\w)|(?<!\w)(?=\w)))");
    // The replacement holds the letter itself, at one and three bytes past `at`. Going on from `at
    // + 4` passes both; starting at `at` would find them again for ever.
    for (auto at = source.find("ß"); at != std::string::npos; at = source.find("ß", at + 4))
        source.replace(at, 2, "[ßß]");
    return source;
}

Spans icus(icu::RegexMatcher& matcher, const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Over UTF-8 input ICU counts positions in bytes, as the engine does. A UTF-16 string would
    // shift every position after the first letter outside ASCII.
    const icu::LocalUTextPointer input{utext_openUTF8(nullptr, text.data(), std::ssize(text), &status)};
    matcher.reset(input.getAlias());
    Spans spans;
    while (matcher.find(status))
        for (int group = 0; group <= matcher.groupCount(); ++group)
            spans.emplace_back(matcher.start64(group, status), matcher.end64(group, status));
    // find returns false on an error too, so without this check a failed search would look like
    // one with fewer matches.
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return spans;
}

std::vector<std::string> sample_texts()
{
    // Letters that try word edges and case: accents before and after "trial", a combining mark, an
    // emoji, an Arabic digit, and the Kelvin sign, which folds to "k".
    std::vector<std::string> texts{
        "PREMIER PRÉLÈVEMENT, étrial trialé trial\u0301 triaℓ жtrial 😀trial ٣ days free \u212Aostenlos"};
    for (const SampleMail& sample : sample_mails()) {
        texts.emplace_back(sample.body);
        texts.push_back(detect::text_of(sample.message()));
    }
    return texts;
}

std::vector<const Pattern*> phrase_lists()
{
    using namespace phrases;
    // No phrase list, but a mix of classes and groups, one of them optional. It is static because
    // its address is returned.
    static const Pattern classes{R"((\w+)\W(\d+)?\s*([^.\n]{0,3})(.)\b)"};
    return {&classes,
            &UNSUBSCRIBE,
            &TRIAL,
            &FREE_TODAY,
            &ZERO_AMOUNT,
            &FREE_WORDS,
            &FIRST_PAYMENT,
            &CANCEL_BEFORE,
            &PRICE_AFTER,
            &WELCOME,
            &PAID,
            &RENEWAL,
            &NEWSLETTER,
            &OFFER,
            &TRIAL_RUNNING,
            &YOUR_TRIAL,
            &COME_BACK,
            &RECEIPT,
            &CANCELLED,
            &TRIAL_ENDED,
            &NOT_A_PURCHASE,
            &subs::PERIOD_WORDS,
            &dates::HINDI_ARABIC_COUNTDOWN};
}

TEST(Pattern, MatchesExactlyWhatIcuMatches)
{
    const auto texts = sample_texts();
    for (const Pattern* pattern : phrase_lists()) {
        UErrorCode status = U_ZERO_ERROR;
        // Without UREGEX_UNIX_LINES ICU would also end lines at characters other than "\n", which
        // changes what "." and "$" match.
        icu::RegexMatcher reference{icu::UnicodeString::fromUTF8(for_icu(pattern->source())),
                                    UREGEX_CASE_INSENSITIVE | UREGEX_UNIX_LINES, status};
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        for (const auto& text : texts)
            EXPECT_EQ(ours(*pattern, text), icus(reference, text)) << pattern->source().substr(0, 40) << " in " << text;
    }
}

TEST(Pattern, MatchesJustWhereItFindsSomething)
{
    auto texts = sample_texts();
    // A gap one character too long, and one just long enough.
    texts.push_back("your plan " + std::string(29, 'x') + " cancel kiya");
    // With the blank on each side, 28 letters leave 30 characters between "plan" and "cancel", and
    // 29 leave 31.
    texts.push_back("your plan " + std::string(28, 'x') + " cancel kiya");
    for (const Pattern* pattern : phrase_lists())
        for (const auto& text : texts)
            EXPECT_EQ(pattern->matches(text), pattern->find(text).has_value())
                << pattern->source().substr(0, 40) << " in " << text;
}

// The answers come by position, so the set and `members` must list the patterns in the same order;
// both take it from phrase_lists. The empty text is tried as well.
TEST(Pattern, SetTellsWhichMembersMatchAsEachAloneWould)
{
    static const pattern::PatternSet lists{phrase_lists};
    auto texts = sample_texts();
    texts.push_back("your plan " + std::string(29, 'x') + " cancel kiya");
    texts.push_back("your plan " + std::string(28, 'x') + " cancel kiya");
    texts.emplace_back();
    const auto members = phrase_lists();
    for (const auto& text : texts) {
        const pattern::Text whole{text};
        const auto matching = lists.matching(whole);
        ASSERT_EQ(matching.size(), members.size());
        for (std::size_t member = 0; member < members.size(); ++member)
            EXPECT_EQ(matching[member], members[member]->matches(whole))
                << members[member]->source().substr(0, 40) << " in " << text;
    }
}

// Tries both sides of each limit: 20 letters match {0,20} and 21 do not. Braces inside a class or
// after a backslash are plain characters and count nothing.
TEST(Pattern, CountsLongRepeatsExactly)
{
    const std::tuple<std::string_view, std::string, bool> cases[] = {
        {R"(plan[^.\n]{0,20}cancel)", "plan" + std::string(20, 'x') + "cancel", true},
        {R"(plan[^.\n]{0,20}cancel)", "plan" + std::string(21, 'x') + "cancel", false},
        {R"(a[^x]{2,12}b)", "a-b", false},
        {R"(a[^x]{2,12}b)", "a--b", true},
        {R"(a[x{0,20}]$)", "a2", true},
        {R"(a\{0,20}$)", "a{0,20}", true},
        {R"(a\{0,20}$)", "a", false},
    };
    for (const auto& [source, text, expected] : cases)
        EXPECT_EQ(Pattern{source}.matches(text), expected) << source << " in " << text;
}

TEST(Pattern, SeesNothingOutsideAWindow)
{
    // "€", a blank and "é" take six bytes, so the window from 6 to 13 is "free€". Its edges serve
    // ^, \b and $, although letters touch it outside, but positions still count from the start of
    // the whole text.
    const pattern::Text text{"€ éfree€x"};
    const auto match = Pattern{R"(^\bfree\b\W$)"}.find(text.window(6, 13));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, 6U);
    EXPECT_EQ(match->text, "free€");
    // "é*" also matches nothing at every place, which must remove nothing. The emoji and the stray
    // byte stay as they are.
    EXPECT_EQ(Pattern{"é*"}.remove_all("aé😀\xFF"), "a😀\xFF");
}

TEST(Pattern, TextThatRecallsAnswersAsOneThatDoesNot)
{
    const std::string_view original = "xfree free€";
    const pattern::Text recalling{original, pattern::Recall::whole_text};
    const pattern::Text plain{original};
    const Pattern patterns[] = {Pattern{"^free"}, Pattern{R"(\bfree\b)"}, Pattern{"x"}, Pattern{"€$"}};
    // "^free" fails on the whole text, which starts with "x", but matches in the window from 1 to
    // 5. An answer kept for the whole text must therefore not be handed on to a window.
    const std::pair<std::size_t, std::size_t> windows[] = {{0, original.size()}, {1, 5}, {6, 10}, {6, original.size()}};
    // Twice over, so that each window is asked after the whole text has been answered, and before.
    for (int round = 0; round < 2; ++round)
        for (const auto& pattern : patterns)
            for (const auto& [start, end] : windows) {
                const auto expected = pattern.find(plain.window(start, end)).has_value();
                EXPECT_EQ(pattern.matches(recalling.window(start, end)), expected) << pattern.source() << start;
                EXPECT_EQ(pattern.find(recalling.window(start, end)).has_value(), expected)
                    << pattern.source() << start;
                EXPECT_EQ(pattern.find_all(recalling.window(start, end)).empty(), !expected)
                    << pattern.source() << start;
            }
}

TEST(Pattern, RefusesACharacterThatItCannotTellApart)
{
    EXPECT_THROW(std::ignore = Pattern{"пробный"}.matches(""), std::logic_error);
}

TEST(Pattern, NamesEveryLetterOfHindi)
{
    // The letters must start a word: कढ़ाई has one of them only inside, so it gives no match.
    const Pattern hours{R"(\b(?:ऊ|ऋ|ऐ|ओ|औ|घ|ङ|झ|ञ|ठ|ढ)\w*)"};
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"२४ घंटे में", "घंटे"}, {"ओटीटी", "ओटीटी"}, {"झलक", "झलक"}, {"ठीक", "ठीक"}, {"कढ़ाई", ""},
    };
    for (const auto& [text, expected] : cases) {
        const auto normalised = detect::normalise(text);
        const auto match = hours.find(pattern::Text{normalised});
        EXPECT_EQ(match ? match->text : "", expected) << text;
    }
}

} // namespace
} // namespace keldora::test
