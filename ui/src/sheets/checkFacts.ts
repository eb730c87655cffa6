import { weekdayDate } from '$lib/days';
import { pricePerPeriod } from '$lib/money';
import type { Day, TrialView } from '$lib/types';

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
