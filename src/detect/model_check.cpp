/*
 * Decides which findings of the rules need a model's answer, and works that answer into the
 * finding in place. For a subscription the answer can only lower the level. For a trial the level
 * may fall first; then, if the answer is still heard and calls the mail a trial, gaps are filled
 * from it and the level may rise.
 */
#include "detect/model_check.hpp"

#include "base/iso_time.hpp"
#include "base/saturating.hpp"
#include "base/text.hpp"
#include "detect/dates.hpp"
#include "detect/end_date.hpp"
#include "detect/mail_text.hpp"
#include "detect/phrases.hpp"

#include <algorithm>

namespace keldora::detect {
namespace {

bool is_list_mail(const MailMessage& mail)
{
    return phrases::UNSUBSCRIBE.matches(mail.text);
}

bool is_mere_advert(const TrialExtraction& answer)
{
    return answer.kind == MailKind::advert && answer.signed_up == false;
}

void reconsider_subscription(Level& level, const TrialExtraction& answer, const MailMessage& mail)
{
    using enum MailKind;
    // Certain falls only for a mere advert, and then to probable unless the mail also offers
    // unsubscribing.
    if (level == Level::probable && (answer.kind == advert || answer.kind == order || answer.kind == other))
        level = Level::hint;
    else if (level == Level::certain && is_mere_advert(answer))
        level = is_list_mail(mail) ? Level::hint : Level::probable;
}

/// False when the rest of the answer is not to be heard.
bool reconsider_trial(Level& level, const TrialExtraction& answer, const MailMessage& mail)
{
    // A hint cannot fall further, so this only settles whether the answer may raise it.
    if (level == Level::hint)
        return !answer.kind || answer.signed_up == true;

    // A certain finding whose subject names the trial drops one step and the answer is still
    // heard; any other becomes a hint and `complete` is not reached.
    if (level != Level::cancelled && is_mere_advert(answer) && is_list_mail(mail)) {
        const bool named = phrases::TRIAL.matches(mail.subject) || phrases::TRIAL_RUNNING.matches(mail.subject);
        level = level == Level::certain && named ? Level::probable : Level::hint;
        return level != Level::hint;
    }
    // The kind decides when the model gave one; `is_trial` counts only without it.
    const bool is_something_else =
        answer.kind ? answer.kind == MailKind::receipt || answer.kind == MailKind::other : !answer.is_trial;
    if (level == Level::probable && is_something_else)
        level = Level::hint;
    return true;
}

std::optional<Day> accepted_end(const TrialExtraction& answer, const Reading& reading)
{
    const auto end = iso::parse_day(answer.trial_end_date.value_or(""));
    // Both limits are allowed: a trial may end on the very day the mail came, or exactly at the
    // horizon.
    if (!end || *end < reading.day || *end > reading.day + dates::horizon)
        return std::nullopt;
    const auto& written = reading.dates();
    return std::ranges::count(written, *end, &dates::FoundDate::day) > 0 ? std::optional{*end} : std::nullopt;
}

/// Not as part of a longer number: 9.99 is not in 19.99, nor 20 in 2026 or 20.50.
bool stands_alone_in(std::string_view text, std::string_view number)
{
    // At the start of the text, `start - 1` wraps round to a huge index; the size test turns that
    // into "no digit here".
    const auto digit = [&](std::size_t at) { return at < text.size() && text::is_ascii_digit(text[at]); };
    const auto mark = [&](std::size_t at) { return at < text.size() && (text[at] == '.' || text[at] == ','); };
    for (auto start = text.find(number); start != std::string_view::npos; start = text.find(number, start + 1)) {
        const auto end = start + number.size();
        // A mark counts as part of the number only with a digit beyond it: "20." at the end of a
        // sentence passes, "20.50" does not.
        if (!digit(start - 1) && !(mark(start - 1) && digit(start - 2)) && !digit(end) &&
            !(mark(end) && digit(end + 1)))
            return true;
    }
    return false;
}

std::optional<Money> accepted_price(const TrialExtraction& answer, std::string_view text)
{
    const double amount = answer.price_after_trial.value_or(0);
    const auto code = text::ascii_upper(answer.currency.value_or(""));
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(amount > 0 && amount < 1'000'000) || !money::is_currency_code(code))
        return std::nullopt;

    const auto with_point = fmt::format("{:.2f}", amount);
    // An amount of 9.5 is sought as 9.50, 9,50 and 9.5.
    for (const auto& form : {with_point, text::replace_all(with_point, ".", ","), fmt::format("{}", amount)})
        if (stands_alone_in(text, form))
            return money::from_minor(saturating::round(amount * money::minor_per_major(code)), code);
    return std::nullopt;
}

void complete(Finding& finding, const TrialExtraction& answer, const Reading& reading)
{
    const auto end = accepted_end(answer, reading);
    const auto price = accepted_price(answer, reading.normalised);
    // Must be worked out before the gaps are filled, or the model's own values would seem to
    // confirm themselves.
    const bool agrees_with_rules = end && price && finding.ends_on == end && finding.price == price;

    // An end that the mail states is kept; one that was only derived gives way to the model's.
    if (end && (!finding.ends_on || !finding.ends_stated)) {
        finding.ends_on = end;
        finding.ends_stated = true;
    }
    if (!finding.price)
        finding.price = price;
    if (finding.price && !finding.billing_period)
        finding.billing_period = answer.billing_period;

    // The `else` keeps a hint that has just become probable from rising again to certain in the
    // same call.
    if (finding.level == Level::hint && (finding.price || finding.ends_on))
        finding.level = agrees_with_rules ? Level::certain : Level::probable;
    else if (finding.level == Level::probable && finding.ends_on)
        finding.level = Level::certain;
    finding.confidence = std::max(finding.confidence, finding.level == Level::certain ? 0.7 : 0.5);
}

} // namespace

bool needs_model_check(const Finding& finding, const MailMessage& mail)
{
    if (finding.level != Level::certain)
        return finding.level != Level::cancelled;
    // A certain finding is still checked when it came by list mail, or is a trial that lacks its
    // end or price.
    return is_list_mail(mail) || (finding.kind == TrialKind::trial && (!finding.ends_on || !finding.price));
}

void apply_extraction(Finding& finding, const TrialExtraction& answer, const MailMessage& mail)
{
    // The level is reconsidered first, even when the answer denies a trial, because `complete`
    // builds on the lowered level. The costly `Reading` is made only if it gets that far.
    if (finding.kind == TrialKind::subscription)
        reconsider_subscription(finding.level, answer, mail);
    else if (reconsider_trial(finding.level, answer, mail) && answer.is_trial)
        complete(finding, answer, Reading{mail});
}

} // namespace keldora::detect
