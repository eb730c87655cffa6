#include "detect/analyze.hpp"

#include "detect/authority.hpp"
#include "detect/brand.hpp"
#include "detect/extract.hpp"
#include "detect/forward.hpp"
#include "detect/subs.hpp"
#include "detect/subscription_phrases.hpp"

namespace keldora::detect {
namespace {

/// A trial announced this long ago is over.
constexpr Days stale{91};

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
    const Service* known = catalogue::find(finding->service);
    if (!known)
        known = brand::named(reading.mail);
    if (!known || brand::is_from(reading.mail, *known))
        return;
    if (finding->kind == TrialKind::subscription && subs::PAYMENT_FAILED.matches(reading.text))
        finding.reset();
    else if (finding->level == Level::certain)
        finding->level = Level::probable;
}

std::optional<Finding> read(const MailMessage& mail, Reach reach, UtcMoment now)
{
    const Reading reading{mail};
    // A name dressed up so that filters miss it, or a number to call about a charge never made, is the fraud itself.
    if ((reading.disguised && !extract::proven_sender(mail)) || brand::is_callback_scam(reading))
        return std::nullopt;
    auto finding = rules_on(reading, reach, now);
    believe_only_the_brand(reading, finding);
    return finding;
}

} // namespace

std::optional<Finding> analyze(const MailMessage& mail, Reach reach, UtcMoment now)
{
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
