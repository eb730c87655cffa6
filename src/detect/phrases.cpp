/*
 * Builds the patterns shared by the rules from embedded phrase lists, and uses them with a few of
 * its own to tell invitations from statements and English from other languages. Each list becomes
 * one pattern, its lines joined as alternatives.
 */
#include "detect/phrases.hpp"

#include "base/text.hpp"
#include "detect/embedded.hpp"

#include <algorithm>

namespace keldora::phrases {
namespace {

// Codes need word boundaries, so the "rs" in "hours" is no money. The Arabic names count only
// after a digit, with at most one space between.
constexpr std::string_view MONEY =
    R"((?:[€$£₹¥]|\b(?:rs|inr|aud|cad|usd|gbp|eur|euros?|chf|mxn|aed|sar|egp)\b|\d ?(?:ريال|درهم|جنيه|)"
    R"(دينار|دولار|ر\.س|د\.ك|دج)))";

// Anchored at the end, since it is tried on the text that leads up to a phrase.
constinit const Pattern PRONOUN_BEFORE{R"(\b(?:vous|nous|tu|du|sie|você)\s+$)"};
constinit const Pattern ENGLISH_WORDS{R"(\b(?:the|your|you|and|will|with)\b)"};
constinit const Pattern OTHER_WORDS{
    R"(\b(?:o|seu|teu|você|não|el|tu|su|la|los|votre|vous|le|les|der|die|das|dein|ihr|und|para|por|pour)\b)"};

bool has_arabic_or_devanagari(std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        // This call moves `offset` on; the loop has no other step.
        const char32_t character = text::next_character(text, offset);
        if ((character >= 0x0600 && character <= 0x06FF) || (character >= 0x0900 && character <= 0x097F))
            return true;
    }
    return false;
}

} // namespace

// `list<...>` is passed as a function, not called, so these constants need no work at start-up and
// the list is joined later.
constinit const Pattern UNSUBSCRIBE{list<detect::embedded::unsubscribe>};
constinit const Pattern TRIAL{list<detect::embedded::trial>};
constinit const Pattern FREE_TODAY{list<detect::embedded::free_today>};
constinit const Pattern ZERO_AMOUNT{list<detect::embedded::zero_amount>};
constinit const Pattern FREE_WORDS{list<detect::embedded::free_words>};
constinit const Pattern FIRST_PAYMENT{list<detect::embedded::first_payment>};
constinit const Pattern CANCEL_BEFORE{list<detect::embedded::cancel_before>};
constinit const Pattern PRICE_AFTER{list<detect::embedded::price_after>};
constinit const Pattern WELCOME{list<detect::embedded::welcome>};
constinit const Pattern PAID{list<detect::embedded::paid>};
constinit const Pattern RENEWAL{list<detect::embedded::renewal>};
constinit const Pattern NEWSLETTER{list<detect::embedded::newsletter>};
constinit const Pattern OFFER{list<detect::embedded::offer>};
constinit const Pattern TRIAL_RUNNING{list<detect::embedded::trial_running>};
constinit const Pattern YOUR_TRIAL{list<detect::embedded::your_trial>};
constinit const Pattern COME_BACK{list<detect::embedded::come_back>};
constinit const Pattern RECEIPT{list<detect::embedded::receipt>};
constinit const Pattern CANCELLED{list<detect::embedded::cancelled>};
constinit const Pattern TRIAL_ENDED{list<detect::embedded::trial_ended>};
constinit const Pattern NOT_A_PURCHASE{list<detect::embedded::not_a_purchase>};

std::string any_line_of(std::string_view list)
{
    // Outer line feeds go first, since a trailing one would leave an empty alternative that
    // matches everywhere; a blank line inside a list would do the same. "a\n@M b\n" becomes
    // "(?:a|MONEY b)", with MONEY's own pattern in place. Phrases are regular expressions, so
    // their special characters count.
    return "(?:" + text::replace_all(text::replace_all(text::strip(list, "\n"), "\n", "|"), "@M", MONEY) + ")";
}

bool is_promotion(pattern::Window text)
{
    // After a pronoun the phrase is a statement ("vous profitez de..."), not an invitation.
    return std::ranges::any_of(COME_BACK.find_all(text), [&](const pattern::Match& invitation) {
        // One invitation without a pronoun is enough, even if others have one. A pronoun before
        // the window's start is not seen.
        return !PRONOUN_BEFORE.matches(text.text->window(text.start, invitation.start));
    });
}

bool looks_english(pattern::Window text)
{
    constexpr std::size_t enough = 50;
    // The script is tested first because neither word list covers Arabic or Devanagari. A tie
    // counts as English, so a short text with none of the words, 0 against 0, does too.
    return !has_arabic_or_devanagari(text.str()) &&
           ENGLISH_WORDS.find_all(text, enough).size() >= OTHER_WORDS.find_all(text, enough).size();
}

} // namespace keldora::phrases
