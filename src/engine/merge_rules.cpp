#include "engine/merge_rules.hpp"

#include "base/saturating.hpp"
#include "detect/authority.hpp"
#include "detect/mail_text.hpp"
#include "detect/merge.hpp"
#include "engine/by_service.hpp"

#include <algorithm>
#include <vector>

namespace keldora::merge {
namespace {

/// Two end days closer than this are one trial's, moved.
constexpr Days same_trial{46};
/// Without end days to compare, a record older than this is an earlier trial.
constexpr Days longest_trial{91};
/// Mail that comes this soon after a subscription was closed is still about its last payment.
constexpr Days trailing_mail{3};

using Candidates = std::vector<const Trial*>;

const Trial* first_of(const Candidates& candidates, auto&& holds)
{
    const auto found = std::ranges::find_if(candidates, [&](const Trial* record) { return holds(*record); });
    return found == candidates.end() ? nullptr : *found;
}

bool is_open(const Trial& record)
{
    return core::is_open(record.status);
}

Decision update(const Trial& before, Trial after)
{
    if (after == before)
        return std::nullopt;
    return Update{before, std::move(after)};
}

/// One mail, set against the records that it may be about. An unknown day compares as earlier than
/// any other, and the rules rely on that.
class Case {
public:
    Case(const FoundMail& found, std::span<const Trial> same_service, std::string_view source, const Origins& origins,
         Now now)
        : mail_{found.mail},
          finding_{found.finding},
          same_service_{same_service},
          source_{source},
          origins_{origins},
          now_{now.instant},
          today_{now.today()},
          mail_day_{detect::received_day(found.mail)}
    {
        for (const Trial& record : same_service) {
            if (!accounts_agree(record.account_hint, mail_.to))
                continue;
            // A stranger may still tell of a new one, to be checked, but changes nothing that is stored.
            if (!extract::speaks_for(mail_, record, sender_of(origins, record.id))) {
                overruled_ = true;
                continue;
            }
            (record.kind == TrialKind::trial ? trials_ : subscriptions_).push_back(&record);
        }
        sort_by_end(trials_);
    }

    [[nodiscard]] Decision as_cancellation() const
    {
        if (const Trial* running = running_on_mail_day())
            return Close{running->id, std::min(today_, mail_day_)};

        const auto knows_of_it = [&](const Trial& record) {
            return record.status != Status::active && record.closed_on.value_or(mail_day_) >= mail_day_;
        };
        if (finding_.kind == TrialKind::trial || overruled_ || first_of(subscriptions_, knows_of_it))
            return std::nullopt;

        // A tombstone, so that the receipts before this mail, read later, do not start it up again.
        auto tombstone = new_record();
        tombstone.status = Status::dismissed;
        tombstone.closed_on = mail_day_;
        tombstone.subject.reset();
        return Create{std::move(tombstone)};
    }

    [[nodiscard]] Decision as_trial() const
    {
        if (finding_.ends_on.value_or(today_) < today_ || made_one_of(trials_))
            return std::nullopt;
        const Trial* known = first_of(trials_, [&](const Trial& trial) { return is_same_trial(trial); });
        if (!known)
            return Create{checked_record()};
        return is_open(*known) ? update(*known, updated_trial(*known)) : std::nullopt;
    }

    [[nodiscard]] Decision as_subscription() const
    {
        if (made_one_of(subscriptions_))
            return std::nullopt;
        auto fitting = subscriptions_;
        std::erase_if(fitting, [&](const Trial* record) { return !is_same_plan(*record); });
        sort_by_start(fitting);

        if (const Trial* open = first_of(fitting, is_open)) {
            if (finding_.price_from)
                return repriced(*open);
            return update(*open, updated_subscription(*open));
        }
        if (first_of(fitting, [&](const Trial& closed) { return trails(closed); }))
            return std::nullopt;
        if (const Trial* cancelled = first_of(fitting, [](const Trial& it) { return it.status == Status::cancelled; }))
            return reopened(*cancelled);
        if (!may_still_run())
            return std::nullopt;

        auto record = checked_record();
        core::roll_renewal(record, today_);
        return Create{std::move(record)};
    }

private:
    [[nodiscard]] bool is_certain() const { return finding_.level == Level::certain; }

    [[nodiscard]] bool made_one_of(const Candidates& candidates) const
    {
        return first_of(candidates, [&](const Trial& record) { return record.source_message_id == mail_.id; });
    }

    /// Filed where the user filed the last record of that name and account.
    [[nodiscard]] Trial new_record() const
    {
        auto record = trial_from_finding(finding_, mail_, std::string{source_}, now_);
        for (const Trial& earlier : same_service_)
            if (earlier.category && earlier.service == record.service && earlier.account_hint == record.account_hint)
                record.category = earlier.category;
        return record;
    }

    /// Beside a record that this mail may not touch, a new one is only a question to the user.
    [[nodiscard]] Trial checked_record() const
    {
        auto record = new_record();
        if (overruled_ && record.status == Status::active)
            record.status = Status::detected;
        return record;
    }

    static const Origin* origin_of(const Origins& origins, TrialId id)
    {
        const auto found = origins.find(id);
        return found == origins.end() ? nullptr : &found->second;
    }

    static std::optional<std::string_view> sender_of(const Origins& origins, TrialId id)
    {
        const Origin* origin = origin_of(origins, id);
        return origin && origin->sender ? std::optional<std::string_view>{*origin->sender} : std::nullopt;
    }

    /// Whether this mail was written after the record came to stand as it is: after the mail that it was
    /// found in, after it was added by hand, and after the user last changed it.
    [[nodiscard]] bool is_news_to(const Trial& record) const
    {
        auto since = record.source_message_id ? std::optional<UtcMoment>{} : record.created_at;
        if (const Origin* origin = origin_of(origins_, record.id); origin && origin->known_since)
            since = std::max(since.value_or(*origin->known_since), *origin->known_since);
        return !since || mail_.received >= *since;
    }

    /// An old cancellation, read again with the rest of a mailbox, is not about a record that was started, found
    /// or changed after it.
    [[nodiscard]] const Trial* running_on_mail_day() const
    {
        const auto had_started = [&](const Trial& record) {
            return record.status == Status::active && record.started_on <= mail_day_ && is_news_to(record);
        };
        const Trial* trial = first_of(trials_, [&](const Trial& record) {
            return had_started(record) && record.ends_on.value_or(mail_day_) >= mail_day_;
        });
        return trial ? trial : first_of(subscriptions_, had_started);
    }

    /// One service runs separate plans in separate countries, each priced in its own money.
    [[nodiscard]] bool is_same_trial(const Trial& trial) const
    {
        if (const auto stored = money::of_trial(trial);
            stored && finding_.price && stored->currency != finding_.price->currency)
            return false;
        if (finding_.ends_on && trial.ends_on)
            return std::chrono::abs(*finding_.ends_on - *trial.ends_on) < same_trial;
        return now_ - trial.created_at < longest_trial;
    }

    [[nodiscard]] Trial updated_trial(Trial trial) const
    {
        const bool is_hand_made = !trial.source_message_id && trial.confidence >= 1.0;
        if (finding_.ends_on && (!trial.ends_on || (finding_.ends_stated && !is_hand_made)))
            core::move_end(trial, finding_.ends_on);
        if (finding_.price && !trial.price_minor)
            take_price(trial, BillingPeriod::monthly);
        if (!trial.started_on)
            trial.started_on = finding_.started_on;
        if (trial.ends_on && is_certain())
            trial.status = Status::active;
        take_link_and_confidence(trial);
        return trial;
    }

    /// One service may bill two plans. Prices within a factor of 1.7, for one period, are taken as one's.
    [[nodiscard]] bool is_same_plan(const Trial& subscription) const
    {
        const auto& charged = finding_.price;
        const auto stored = money::of_trial(subscription);
        if (!charged || !stored)
            return true;
        const auto within = [](const Money& a, const Money& b) {
            return saturating::multiply(a.minor, 10) <= saturating::multiply(b.minor, 17);
        };
        return charged->currency == stored->currency && within(*charged, *stored) && within(*stored, *charged) &&
               finding_.billing_period.value_or(subscription.billing_period) == subscription.billing_period;
    }

    [[nodiscard]] bool trails(const Trial& closed) const
    {
        return !closed.closed_on || mail_day_ <= *closed.closed_on + trailing_mail;
    }

    /// Only a certain payment shows that a cancelled subscription runs again.
    [[nodiscard]] Decision reopened(const Trial& cancelled) const
    {
        if (!is_certain() || !finding_.started_on)
            return std::nullopt;
        auto running = updated_subscription(cancelled);
        running.closed_on.reset();
        return Update{cancelled, std::move(running)};
    }

    /// A new price counts from its day on; when that comes after the next charge, the charge's receipt brings it.
    [[nodiscard]] Decision repriced(const Trial& subscription) const
    {
        auto after = subscription;
        if (finding_.price && (!subscription.ends_on || subscription.ends_on >= finding_.price_from))
            take_price(after, subscription.billing_period);
        if (is_certain())
            after.status = Status::active;
        take_link_and_confidence(after);
        if (after == subscription)
            return std::nullopt;
        return Update{subscription, std::move(after), finding_.price_from};
    }

    [[nodiscard]] bool is_newer_than(const Trial& subscription) const
    {
        if (finding_.started_on)
            return subscription.started_on <= finding_.started_on;
        return subscription.ends_on < finding_.ends_on && subscription.started_on <= mail_day_;
    }

    [[nodiscard]] Trial updated_subscription(Trial subscription) const
    {
        const bool is_newer = is_newer_than(subscription);
        if (finding_.price && ((is_certain() && is_newer) || !money::of_trial(subscription)))
            take_price(subscription, subscription.billing_period);
        if (is_newer)
            take_payment_days(subscription);
        if (is_certain())
            subscription.status = Status::active;
        take_link_and_confidence(subscription);
        return subscription;
    }

    /// Whether a subscription known only from this mail is recent enough to be running today.
    [[nodiscard]] bool may_still_run() const
    {
        return mail_day_ + longest_silence() >= today_ || finding_.ends_on >= today_;
    }

    /// How long a running subscription can go without mail.
    [[nodiscard]] Days longest_silence() const
    {
        const bool looks_yearly = finding_.level == Level::probable && finding_.price;
        switch (finding_.billing_period.value_or(looks_yearly ? BillingPeriod::yearly : BillingPeriod::monthly)) {
        case BillingPeriod::weekly: return Days{21};
        case BillingPeriod::quarterly: return Days{130};
        case BillingPeriod::yearly: return Days{400};
        default: return Days{75};
        }
    }

    void take_price(Trial& record, BillingPeriod unless_stated) const
    {
        record.price_minor = finding_.price->minor;
        record.currency = finding_.price->currency;
        record.billing_period = finding_.billing_period.value_or(unless_stated);
    }

    void take_payment_days(Trial& subscription) const
    {
        auto next = finding_.ends_on;
        if (finding_.started_on) {
            subscription.started_on = finding_.started_on;
            if (!next)
                next = core::add_period(subscription.billing_period, *finding_.started_on);
        }
        if (next)
            core::move_end(subscription, next);
        core::roll_renewal(subscription, today_);
    }

    void take_link_and_confidence(Trial& record) const
    {
        if (!record.cancel_url)
            record.cancel_url = finding_.cancel_url;
        record.confidence = std::max(record.confidence, finding_.confidence);
    }

    const MailMessage& mail_;
    const Finding& finding_;
    std::span<const Trial> same_service_;
    std::string_view source_;
    const Origins& origins_;
    UtcMoment now_;
    Day today_;
    Day mail_day_;
    Candidates trials_;        ///< Open ones first, then the latest end.
    Candidates subscriptions_; ///< By id.
    bool overruled_ = false;   ///< Some record of the service is not this sender's to change.
};

} // namespace

Decision decide(const FoundMail& found, std::span<const Trial> same_service, std::string_view source,
                const Origins& origins, Now now)
{
    const Case mail{found, same_service, source, origins, now};
    if (found.finding.level == Level::cancelled)
        return mail.as_cancellation();
    return found.finding.kind == TrialKind::trial ? mail.as_trial() : mail.as_subscription();
}

} // namespace keldora::merge
