#include "detect/analyze.hpp"

#include "base/text.hpp"
#include "detect/authority.hpp"
#include "detect/brand.hpp"
#include "detect/extract.hpp"
#include "detect/forward.hpp"
#include "detect/sender.hpp"
#include "detect/subs.hpp"
#include "detect/subscription_phrases.hpp"

#include <algorithm>

namespace keldora::detect {
namespace {

/// A trial announced this long ago is over.
constexpr Days stale{91};

/// What the rules for subscriptions ask of the whole text of nearly every mail from a sender outside the catalogue,
/// which nearly none holds.
constinit const pattern::PatternSet ASKED_OF_STRANGERS{[] {
    return std::vector<const pattern::Pattern*>{&brand::NUMBER_TO_CALL, &subs::PAYMENT_FAILED, &subs::RENEWAL_WORDS,
                                                &subs::SUBSCRIPTION_WORDS, &subs::PRICE_CHANGE};
}};

std::optional<Finding> rules_on(const Reading& reading, Reach reach, UtcMoment now)
{
    const auto& mail = reading.mail;
    auto trial = extract::find_trial(reading);
    if (trial && trial->level != Level::cancelled && now - mail.received >= stale)
        trial.reset();

    if (reach == Reach::trials || (trial && trial->level == Level::certain))
        return trial;
    if (trial && trial->level == Level::cancelled) {
        trial->kind = TrialKind::subscription;
        return trial;
    }

    const auto subscription = subs::find_subscription(reading);
    const bool trial_holds = trial && (!subscription || trial->level == subscription->level);
    return trial_holds ? trial : subscription;
}

/// A brand's name is no proof that the brand wrote: only its own mail makes one of its records run. Asked to
/// update the payment details of a brand by somebody else, the reader is being phished, and nothing is kept.
void believe_only_the_brand(const Reading& reading, std::optional<Finding>& finding)
{
    if (!finding || finding->level == Level::cancelled)
        return;
    // The brand that the finding is named for, else one that the sender's name or the subject names.
    const catalogue::Service* known = catalogue::find(finding->service);
    if (!known)
        known = brand::named(reading.mail);
    if (!known || brand::is_from(reading.mail, *known))
        return;
    if (finding->kind == TrialKind::subscription && subs::PAYMENT_FAILED.matches(reading.text))
        finding.reset();
    else if (finding->level == Level::certain)
        finding->level = Level::probable;
}

/// Whether the mail names the product, in any case, by a word of its name at least: "Suno Premium" for "Suno App".
/// A stranger's receipt that names nothing that it sold is a story.
bool names(const Reading& reading, std::string_view service)
{
    const auto written = text::lower(reading.normalised);
    const auto name = text::lower(normalise(service));
    return std::ranges::any_of(text::words(name), [&](std::string_view word) {
        return text::count_characters(word) >= 3 && text::contains(written, word);
    });
}

/// A receipt, invoice or payment notice from a sender outside the catalogue runs only from a domain that the
/// reader's server proved, naming what was bought, and with none of the marks of a scam; else it is asked about.
void doubt_a_strangers_receipt(const Reading& reading, std::optional<Finding>& finding)
{
    if (!finding || finding->kind != TrialKind::subscription || finding->level != Level::certain || reading.sender)
        return;
    const auto proven = proof::proven_sender(reading.mail);
    if (!proven || extract::is_free_mail(*proven) || !names(reading, finding->service) ||
        brand::has_scam_marks(reading))
        finding->level = Level::probable;
}

std::optional<Finding> read(const MailMessage& mail, Reach reach, UtcMoment now)
{
    const Reading reading{mail};
    if (reach == Reach::subscriptions && !reading.sender)
        ASKED_OF_STRANGERS.answer_for(reading.text);
    // A name dressed up so that filters miss it, or a number to call about a charge never made, is the fraud itself.
    if ((reading.disguised && !proof::proven_sender(mail)) || brand::is_callback_scam(reading))
        return std::nullopt;
    auto finding = rules_on(reading, reach, now);
    believe_only_the_brand(reading, finding);
    doubt_a_strangers_receipt(reading, finding);
    return finding;
}

} // namespace

std::optional<Finding> analyze(const MailMessage& mail, Reach reach, UtcMoment now)
{
    // What the reader's own server found forged starts, changes and asks nothing.
    if (proof::is_forged(mail))
        return std::nullopt;
    // What a forward is about is the mail that it passes on. The reader's own forward is as good as that mail; anyone
    // else's is something to ask about.
    if (const auto original = forward::original_of(mail)) {
        auto finding = read(*original, reach, now);
        if (finding && finding->level == Level::certain && !mail.from_owner)
            finding->level = Level::probable;
        return finding;
    }
    return read(mail, reach, now);
}

} // namespace keldora::detect
