import type { Dated } from './types';

/** For tests: a running monthly subscription of €9.99, with whatever is to differ. */
export const sample = (changes: Partial<Record<keyof Dated, unknown>> = {}) =>
  ({
    id: 1,
    kind: 'subscription',
    service: 'Figma',
    source: 'Gmail',
    subject: null,
    started_on: null,
    ends_on: '2026-12-31',
    closed_on: null,
    price_minor: 999,
    currency: 'EUR',
    billing_period: 'monthly',
    status: 'active',
    notes: '',
    warn_days: null,
    days_left: 12,
    urgency: 'later',
    ...changes,
  }) as Dated;
