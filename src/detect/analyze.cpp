#include "detect/analyze.hpp"

#include "detect/extract.hpp"
#include "detect/subs.hpp"

namespace keldora::detect {
namespace {

/// A trial announced this long ago is over.
constexpr Days stale{91};

} // namespace

std::optional<Finding> analyze(const MailMessage& mail, bool want_subscriptions, UtcMoment now)
{
    const Reading reading{mail};
    auto trial = extract::find_trial(reading);
    if (trial && trial->level != Level::cancelled && now - mail.received >= stale)
        trial.reset();

    if (!want_subscriptions || (trial && trial->level == Level::certain))
        return trial;
    if (trial && trial->level == Level::cancelled) {
        trial->kind = TrialKind::subscription;
        return trial;
    }

    const auto subscription = subs::find_subscription(reading);
    const bool trial_holds = trial && (!subscription || trial->level == subscription->level);
    return trial_holds ? trial : subscription;
}

} // namespace keldora::detect
