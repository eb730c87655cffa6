#include "engine/merge_rules.hpp"

#include "base/saturating.hpp"
#include "detect/authority.hpp"
#include "detect/catalogue.hpp"
#include "detect/mail_text.hpp"
#include "detect/merge.hpp"
#include "detect/sender.hpp"
#include "engine/by_service.hpp"

#include <algorithm>
#include <vector>

namespace keldora::engine::merge {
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

const Origin* origin_of(const Origins& origins, TrialId id)
{
    const auto found = origins.find(id);
    return found == origins.end() ? nullptr : &found->second;
}

/// The domain whose proved mail speaks for a record outside the catalogue.
std::optional<std::string> found_from(const Trial& record, const Origins& origins)
{
    if (const Origin* origin = origin_of(origins, record.id); origin && origin->kept)
        return origin->found_from;
    if (!record.source_message_id)
        return std::nullopt;
    // Found before its events kept a sender: the domain of its mail's id, which a mailing company's mail
    // for another of its customers doesn't share.
    return proof::registrable_domain(extract::domain_of(*record.source_message_id));
}

/// The kind of change that an update makes, as a question asks about it; none for what only adds detail.
std::optional<engine::Change> change_in(const Update& update)
{
    using enum engine::Change;
    const Trial& before = update.before;
    const Trial& after = update.after;
    if (before.status == Status::cancelled && after.status != Status::cancelled)
        return reopen;
    if (before.ends_on != after.ends_on || before.started_on != after.started_on)
        return before.kind == TrialKind::trial ? end : renewal;
    if (before.price_minor != after.price_minor || before.currency != after.currency ||
        before.billing_period != after.billing_period)
        return price;
    return std::nullopt;
}

/// Whether a claim of a mail is one that it must prove: what it would change of a stored record.
bool changes_a_record(const Decision& decision)
{
    return decision && !std::holds_alternative<Create>(*decision);
}

/// One mail, set against the records that it may be about. An unknown day compares as earlier than
/// any other, and the rules rely on that.
class Case {
public:
    /// As the mail proves itself, or as it claims: as if it spoke for every record.
    enum class Reading { proven, claimed };

    Case(const FoundMail& found, std::span<const Trial> same_service, std::string_view source, const Origins& origins,
         Now now, Reading reading)
        : mail_{found.mail},
          finding_{found.finding},
          same_service_{same_service},
          source_{source},
          origins_{origins},
          now_{now.instant},
          today_{now.today()},
          mail_day_{detect::received_day(found.mail)},
          vouched_{speaks_for_its_service()}
    {
        for (const Trial& record : same_service) {
            if (!accounts_agree(record.account_hint, mail_.to) || is_question(record, origins))
                continue;
            // A stranger may still tell of a new one, to be checked, but changes nothing that is stored.
            if (reading == Reading::proven && !may_change(mail_, record, origins)) {
                overruled_ = true;
                continue;
            }
            (record.kind == TrialKind::trial ? trials_ : subscriptions_).push_back(&record);
        }
        detect::sort_by_end(trials_);
    }

    [[nodiscard]] Decision as_cancellation() const
    {
        if (const Trial* running = running_on_mail_day())
            return Close{running->id, std::min(today_, mail_day_)};

        const auto knows_of_it = [&](const Trial& record) {
            return record.status != Status::active && record.closed_on.value_or(mail_day_) >= mail_day_;
        };
        // A stranger's word that it was cancelled would keep the genuine receipts out.
        if (finding_.kind == TrialKind::trial || overruled_ || !vouched_ || first_of(subscriptions_, knows_of_it))
            return std::nullopt;

        // A tombstone, so that the receipts before this mail, read later, do not start it up again.
        auto tombstone = new_record();
        tombstone.status = Status::dismissed;
        tombstone.closed_on = mail_day_;
        tombstone.subject.reset();
        return Create{std::move(tombstone), vouched_};
    }

    [[nodiscard]] Decision as_trial() const
    {
        if (finding_.ends_on.value_or(today_) < today_ || made_one_of(TrialKind::trial))
            return std::nullopt;
        const Trial* known = first_of(trials_, [&](const Trial& trial) { return is_same_trial(trial); });
        if (!known)
            return Create{checked_record(), vouched_};
        return is_open(*known) ? update(*known, updated_trial(*known)) : std::nullopt;
    }

    [[nodiscard]] Decision as_subscription() const
    {
        if (made_one_of(TrialKind::subscription))
            return std::nullopt;
        auto fitting = subscriptions_;
        std::erase_if(fitting, [&](const Trial* record) { return !is_same_plan(*record); });
        detect::sort_by_start(fitting);

        if (const Trial* open = first_of(fitting, is_open)) {
            if (finding_.price_from)
                return repriced(*open);
            return update(*open, updated_subscription(*open));
        }
        // A charge that failed is no subscription of its own.
        if (finding_.payment_failed || first_of(fitting, [&](const Trial& closed) { return trails(closed); }))
            return std::nullopt;
        if (const Trial* cancelled = first_of(fitting, [](const Trial& it) { return it.status == Status::cancelled; }))
            return reopened(*cancelled);
        if (!may_still_run())
            return std::nullopt;

        auto record = checked_record();
        core::roll_renewal(record, today_);
        return Create{std::move(record), vouched_};
    }

    [[nodiscard]] Decision decision() const
    {
        if (finding_.level == detect::Level::cancelled)
            return as_cancellation();
        return finding_.kind == TrialKind::trial ? as_trial() : as_subscription();
    }

    /// Some record of the service is not this mail's to change.
    [[nodiscard]] bool is_overruled() const { return overruled_; }

    /// One record to check that asks whether the claim is true, unless it has been asked before: however many
    /// mails claim it, the user is asked once, and an answer of "no" stands.
    [[nodiscard]] Decision question_about(const Change& claim) const
    {
        const Trial* about = nullptr;
        Trial claimed;
        std::optional<engine::Change> change;
        if (const auto* close = std::get_if<Close>(&claim)) {
            about = first_of_all([&](const Trial& record) { return record.id == close->id; });
            if (about) {
                claimed = *about;
                claimed.closed_on = close->on;
                change = engine::Change::close;
            }
        } else if (const auto* update = std::get_if<Update>(&claim)) {
            about = &update->before;
            claimed = update->after;
            change = change_in(*update);
        }
        if (!about || !change)
            return std::nullopt;
        const engine::Question asks{about->id, *change, engine::doubt_about(mail_)};
        if (was_asked(asks))
            return std::nullopt;

        auto question = new_record();
        question.status = Status::detected;
        question.kind = claimed.kind;
        question.service = claimed.service;
        question.account_hint = claimed.account_hint;
        question.started_on = claimed.started_on;
        question.ends_on = claimed.ends_on;
        question.closed_on = claimed.closed_on;
        question.price_minor = claimed.price_minor;
        question.currency = claimed.currency;
        question.billing_period = claimed.billing_period;
        question.category = claimed.category;
        return Create{std::move(question), false, asks};
    }

private:
    [[nodiscard]] bool is_certain() const { return finding_.level == detect::Level::certain; }

    /// Read again, a mail that made a record, or a question, changes nothing; whose records it may change
    /// doesn't matter here.
    [[nodiscard]] bool made_one_of(TrialKind kind) const
    {
        return first_of_all(
            [&](const Trial& record) { return record.kind == kind && record.source_message_id == mail_.id; });
    }

    /// Filed where the user filed the last record of that name and account.
    [[nodiscard]] Trial new_record() const
    {
        auto record = detect::trial_from_finding(finding_, mail_, std::string{source_}, now_);
        for (const Trial& earlier : same_service_)
            if (earlier.category && earlier.service == record.service && earlier.account_hint == record.account_hint)
                record.category = earlier.category;
        return record;
    }

    /// Beside a record that this mail may not touch, or from a sender that does not speak for its service, a new
    /// one is only a question to the user: nothing runs without proof.
    [[nodiscard]] Trial checked_record() const
    {
        auto record = new_record();
        if ((overruled_ || !vouched_) && record.status == Status::active)
            record.status = Status::detected;
        return record;
    }

    /// Whether the mail may speak for its service where no record of it is yet to be changed.
    [[nodiscard]] bool speaks_for_its_service() const { return proof::speaks_for_service(mail_, finding_.service); }

    [[nodiscard]] const Trial* first_of_all(auto&& holds) const
    {
        const auto found = std::ranges::find_if(same_service_, holds);
        return found == same_service_.end() ? nullptr : &*found;
    }

    [[nodiscard]] bool was_asked(const engine::Question& question) const
    {
        return std::ranges::any_of(
            origins_, [&](const auto& entry) { return entry.second.asks && entry.second.asks->asks_as(question); });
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
        const bool looks_yearly = finding_.level == detect::Level::probable && finding_.price;
        switch (finding_.billing_period.value_or(looks_yearly ? BillingPeriod::yearly : BillingPeriod::monthly)) {
        case BillingPeriod::weekly: return Days{21};
        case BillingPeriod::quarterly: return Days{130};
        case BillingPeriod::yearly: return Days{400};
        default: return Days{75};
        }
    }

    void take_price(Trial& record, BillingPeriod unless_stated) const
    {
        if (!finding_.price)
            return;
        const Money& price = *finding_.price;
        record.price_minor = price.minor;
        record.currency = price.currency;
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
    const detect::Finding& finding_;
    std::span<const Trial> same_service_;
    std::string_view source_;
    const Origins& origins_;
    UtcMoment now_;
    Day today_;
    Day mail_day_;
    bool vouched_;             ///< The mail speaks for its service itself.
    Candidates trials_;        ///< Open ones first, then the latest end.
    Candidates subscriptions_; ///< By id.
    bool overruled_ = false;   ///< Some record of the service is not this sender's to change.
};

} // namespace

bool may_change(const MailMessage& mail, const Trial& record, const Origins& origins)
{
    const Origin* origin = origin_of(origins, record.id);
    return proof::speaks_for(
        mail, record, {.domain = found_from(record, origins), .address = origin ? origin->found_at : std::nullopt});
}

bool is_question(const Trial& record, const Origins& origins)
{
    const Origin* origin = origin_of(origins, record.id);
    return origin && origin->asks;
}

Decision decide(const FoundMail& found, std::span<const Trial> same_service, std::string_view source,
                const Origins& origins, Now now)
{
    const Case proven{found, same_service, source, origins, now, Case::Reading::proven};
    auto decision = proven.decision();
    if (!proven.is_overruled() || changes_a_record(decision))
        return decision;
    // Without proof, what the mail would change of a stored record becomes a question to the user. A mail that is
    // about a stored record and would change nothing of it asks nothing: a record of its own beside that one would
    // only be counted twice once confirmed.
    const Case claimed{found, same_service, source, origins, now, Case::Reading::claimed};
    const auto claim = claimed.decision();
    if (!claim)
        return std::nullopt;
    if (changes_a_record(claim))
        return proven.question_about(*claim);
    return decision;
}

} // namespace keldora::engine::merge
