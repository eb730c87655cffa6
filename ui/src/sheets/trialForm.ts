/** The trial editor's fields, on their way from a record and back to a draft. */

import { addDays, dayNumber } from '$lib/days';
import { currencyOf, inMajorUnits, parsePrice } from '$lib/money';
import type { BillingPeriod, Day, Draft, QuickGuess, TrialKind, TrialView } from '$lib/types';

/** A text that is empty stands for nothing entered. */
export interface TrialForm {
  kind: TrialKind;
  service: string;
  started_on: Day;
  ends_on: Day;
  price: string;
  currency: string;
  billing_period: BillingPeriod;
  source: string;
  notes: string;
  category: string;
  /** Null leaves it to the settings. */
  warn_days: number | null;
}

export const usualDays = (kind: TrialKind, today: Day) =>
  kind === 'trial' ? { started_on: today, ends_on: addDays(today, 14) } : { started_on: '', ends_on: '' };

export function formOf(trial: TrialView | null, today: Day, currency: string): TrialForm {
  return {
    kind: trial?.kind ?? 'trial',
    service: trial?.service ?? '',
    ...(trial ? { started_on: trial.started_on ?? '', ends_on: trial.ends_on ?? '' } : usualDays('trial', today)),
    price: trial?.price_minor == null ? '' : String(inMajorUnits(trial.price_minor, currencyOf(trial))),
    currency: trial?.currency ?? currency,
    billing_period: trial?.billing_period ?? 'monthly',
    source: trial?.source ?? '',
    notes: trial?.notes ?? '',
    category: trial?.category ?? '',
    warn_days: trial?.warn_days ?? null,
  };
}

/** What the guess does not know stays as it is. */
export function applyGuess(form: TrialForm, { price_minor, ...rest }: QuickGuess) {
  Object.assign(form, rest);
  if (price_minor !== undefined) form.price = String(inMajorUnits(price_minor, form.currency));
}

export const lengthOf = ({ started_on, ends_on }: TrialForm) =>
  started_on && ends_on ? dayNumber(ends_on) - dayNumber(started_on) : null;

export function problemWith(form: TrialForm) {
  const renews = form.kind === 'subscription';
  if (!form.service.trim()) return `Give the ${form.kind} a name.`;
  if (!form.ends_on && !renews) return 'Say when the trial ends.';
  if ((lengthOf(form) ?? 0) < 0)
    return renews ? 'The next payment is before the last one.' : 'The end is before the start.';
  if (form.price.trim() && parsePrice(form.price, form.currency) === null)
    return 'That price doesn’t look like a number.';
  return '';
}

export function draftOf({ price, ...form }: TrialForm, id: number | null): Draft {
  return {
    ...form,
    id,
    service: form.service.trim(),
    started_on: form.started_on || null,
    ends_on: form.ends_on || null,
    price_minor: parsePrice(price, form.currency),
    source: form.source.trim() || 'Added by hand',
    category: form.category.trim() || null,
  };
}
