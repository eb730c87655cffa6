/** The one thing that the main window warns about above every tab. */

import { shortDate } from './days';
import { priceText } from './money';
import type { TrialView, UiState } from './types';

export type Fix = 'refund' | 'notifications' | 'ask' | 'inbox' | 'settings';

export interface Notice {
  text: string;
  action?: { label: string; fix: Fix };
  trial?: TrialView;
}

export const watchedCount = (state: UiState) =>
  state.sources.filter(({ state }) => state === 'connected' || state === 'reading').length;

export const statusNotice = (state: UiState) =>
  unexpectedCharge(state) ?? savingTrouble(state) ?? reminderTrouble(state) ?? inboxTrouble(state);

function unexpectedCharge({ alerts, trials, today }: UiState): Notice | undefined {
  for (const alert of alerts) {
    const trial = trials.find(({ id }) => id === alert.trial);
    if (!trial || !alert.what.charged) continue;
    const price = trial.price_minor ? ` ${priceText(trial)}` : '';
    const [charged, cancelled] = [alert.on, alert.what.charged.cancelled_on].map((day) => shortDate(day, today));
    return {
      text: `${trial.service} charged you${price} on ${charged}, after you cancelled on ${cancelled}.`,
      action: { label: 'Ask for a refund', fix: 'refund' },
      trial,
    };
  }
}

/** Whatever else is wrong matters less while the changes that would put it right can't be saved. */
function savingTrouble({ saving_trouble }: UiState): Notice | undefined {
  if (saving_trouble) return { text: saving_trouble };
}

function reminderTrouble({ notifications, settings, trials, reminders_failed }: UiState): Notice | undefined {
  const so = settings.island ? 'reminders only come while Keldora is open' : 'reminders can’t reach you';
  if (notifications === 'denied')
    return {
      text: `The system is blocking Keldora’s notifications, so ${so}.`,
      action: { label: 'Allow them', fix: 'notifications' },
    };
  if (notifications === 'unasked' && trials.some(({ status }) => status === 'active'))
    return { text: `Keldora may not send notifications yet, so ${so}.`, action: { label: 'Allow them', fix: 'ask' } };
  if (reminders_failed) return { text: 'The system didn’t accept the latest reminders. Keldora keeps trying.' };
}

function inboxTrouble({ sources }: UiState): Notice | undefined {
  const broken = sources.filter(({ state }) => state === 'needs_access' || state === 'error');
  if (broken.length === 0) return;
  if (broken.length > 1)
    return {
      text: `${broken.length} inboxes aren’t being watched, so new trials in them would be missed.`,
      action: { label: 'Show them', fix: 'settings' },
    };
  const [{ name, error, state }] = broken;
  return {
    text: `${name} isn’t being watched. ${error ?? ''}`.trim(),
    action: state === 'needs_access' ? { label: 'Connect it', fix: 'inbox' } : { label: 'Show it', fix: 'settings' },
  };
}
