import { weekdayDate } from '$lib/days';
import { pricePerPeriod } from '$lib/money';
import type { Day, Doubt, Question, TrialView } from '$lib/types';

/**
 * What the check sheet says of a find under its name. A find with a day of cancellation is a mail's claim that a
 * record the user has was cancelled, so that day is all it tells.
 */
export function checkFacts(trial: TrialView, today: Day) {
  const subscription = trial.kind === 'subscription';
  if (trial.closed_on)
    return `${subscription ? 'Subscription' : 'Trial'}, says it was cancelled on ${weekdayDate(trial.closed_on, today)}`;
  const price = trial.price_minor === null ? 'price not known' : pricePerPeriod(trial);
  const day = trial.ends_on && weekdayDate(trial.ends_on, today);
  if (subscription) return `Subscription, ${price}, next payment ${day ?? 'not known'}`;
  return `Trial, ${price}, ${day ? `converts ${day}` : 'no end date found'}`;
}

const priceOf = (trial: TrialView) => (trial.price_minor === null ? 'price not known' : pricePerPeriod(trial));

/**
 * What a question would change of the record that it is about, as the record stands and as the mail claims it:
 * "Subscription, price €14.99/mo → €16.99/mo".
 */
export function changeFacts({ change }: Question, claimed: TrialView, about: TrialView, today: Day) {
  const kind = about.kind === 'subscription' ? 'Subscription' : 'Trial';
  const day = (trial: TrialView) => (trial.ends_on ? weekdayDate(trial.ends_on, today) : 'not known');
  const price = priceOf(about) === priceOf(claimed) ? '' : `, price ${priceOf(about)} → ${priceOf(claimed)}`;
  switch (change) {
    case 'close':
      return `${kind}, says it was cancelled on ${weekdayDate(claimed.closed_on, today)}`;
    case 'end':
      return `${kind}, ends ${day(about)} → ${day(claimed)}`;
    case 'renewal':
      return `${kind}, next payment ${day(about)} → ${day(claimed)}${price}`;
    case 'price':
      return `${kind}, price ${priceOf(about)} → ${priceOf(claimed)}`;
    case 'reopen':
      return `${kind}, says it runs again, next payment ${day(claimed)}${price}`;
  }
}

/** Why Keldora asks instead of making the change itself. */
export function doubtText(doubt: Doubt | null, service: string) {
  switch (doubt) {
    case 'unproven':
      return `Asked because your mail server didn’t confirm that ${service} sent the email.`;
    case 'not_to_you':
      return 'Asked because the email wasn’t sent to your own address.';
    case 'others_words':
      return 'Asked because the email comes through a service that sends what other people write.';
    case 'other_sender':
      return `Asked because the email isn’t from an address that speaks for ${service}.`;
    case null:
      return `Asked because Keldora couldn’t confirm that ${service} sent the email.`;
  }
}
