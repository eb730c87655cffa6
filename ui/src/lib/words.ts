import { perMonthText, priceText } from './money';
import type { BillingPeriod, Offer, Settings, Status, TrialView } from './types';

export const plural = (count: number, one: string, many = `${one}s`) => `${count} ${count === 1 ? one : many}`;

const offerPeriodWords: Record<BillingPeriod, string> = {
  weekly: ' a week',
  monthly: ' a month',
  quarterly: ' every three months',
  yearly: ' a year',
  once: '',
};

/** 14 days free, then €9.99 a month */
export function offerText(offer: Offer) {
  const free = `${plural(offer.count, offer.unit)} free`;
  return offer.price_minor === null
    ? free
    : `${free}, then ${priceText(offer)}${offerPeriodWords[offer.period ?? 'monthly']}`;
}

export function lastScanText(lastScan: string | null, now: number) {
  if (!lastScan) return 'Not scanned yet';
  const minutes = Math.floor((now - Date.parse(lastScan)) / 60_000);
  if (minutes < 1) return 'Last scan just now';
  if (minutes < 60) return `Last scan ${minutes} min ago`;
  if (minutes < 1440) return `Last scan ${Math.floor(minutes / 60)} h ago`;
  return `Last scan ${plural(Math.floor(minutes / 1440), 'day')} ago`;
}

export function statusLabel({ status, kind, days_left }: TrialView): string {
  switch (status) {
    case 'active':
      if (kind === 'subscription' || days_left === null || days_left > 2) return 'Running';
      return days_left > 0 ? `Ends in ${days_left}d` : 'Ends today';
    case 'detected':
      return 'Please check';
    case 'cancelled':
      return kind === 'trial' ? 'Cancelled in time' : 'Cancelled';
    case 'kept':
      return 'Kept';
    case 'converted':
      return 'Converted';
    case 'dismissed':
      return `Not a ${kind}`;
  }
}

/** What to say once `trial`, as it was before, has been given a status. */
export function statusChangeText(trial: TrialView, status: Status) {
  const { service, kind } = trial;
  if (status === 'dismissed') return `${service} removed from your ${kind}s.`;
  if (kind === 'subscription') {
    const saving = perMonthText(trial);
    if (status === 'cancelled') return `${service} cancelled.${saving ? ` That’s ${saving} a month back.` : ''}`;
    return status === 'kept' ? `Keeping ${service}.` : `${service} is on your list.`;
  }
  if (status === 'cancelled') return `${service} cancelled in time.`;
  if (status === 'kept') return `Keeping ${service}. No more reminders.`;
  return trial.status === 'detected' ? `${service} is on your timeline.` : `${service} is running again.`;
}

const undone: Partial<Record<Status, string>> = { cancelled: 'cancelling', kept: 'keeping', dismissed: 'removing' };

/** The spoken name of the Undo that takes a change of status back: "Undo cancelling Linear". */
export const undoName = ({ service }: TrialView, status: Status) =>
  `Undo ${undone[status] ?? 'the change to'} ${service}`;

/** The same rule as the reminder planner's. */
export function isQuiet({ quiet_hours, quiet_from, quiet_to }: Settings, time: string) {
  if (!quiet_hours) return false;
  return quiet_from <= quiet_to ? time >= quiet_from && time < quiet_to : time >= quiet_from || time < quiet_to;
}

/** Set when the chosen reminder time is one that quiet hours will move. */
export const quietHoursNote = (settings: Settings) =>
  isQuiet(settings, settings.notify_at)
    ? `${settings.notify_at} is inside quiet hours, so reminders come at ${settings.quiet_to}.`
    : null;

// Without a locale, Intl takes the system's, and throws when that is "C".
export const compareTexts = new Intl.Collator('en').compare;

/** "Figma", "Figma and Notion", "Figma, Notion and Slack" */
export function namesText(names: readonly string[]): string {
  return names.length < 2 ? (names[0] ?? '') : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

/** What a day of the calendar says is due on it: "Figma charges", "Figma and Notion charge". */
export function dueText(services: readonly string[]): string {
  return services.length ? `${namesText(services)} ${services.length === 1 ? 'charges' : 'charge'}` : '';
}
