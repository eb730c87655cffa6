/** What the program sends and takes. Days are "2026-12-19", times of day "09:00", amounts minor units. */

import type { ChangeSince, StateChange } from './changes';

export type Day = string;
export type TrialKind = 'trial' | 'subscription';
export type Status = 'detected' | 'active' | 'cancelled' | 'kept' | 'converted' | 'dismissed';
export type BillingPeriod = 'weekly' | 'monthly' | 'quarterly' | 'yearly' | 'once';
export type Appearance = 'system' | 'light' | 'dark';
export type SourceKind = 'apple_mail' | 'spark' | 'thunderbird' | 'gmail' | 'outlook' | 'imap';

export interface Money {
  minor: number;
  currency: string;
}

export interface Priced {
  price_minor: number | null;
  currency: string | null;
}

export interface TrialView extends Priced {
  id: number;
  kind: TrialKind;
  service: string;
  source: string;
  /** Of the mail it was found in; null for one added by hand. */
  subject: string | null;
  /** For a subscription, the last payment. */
  started_on: Day | null;
  /** For a subscription, the next payment. */
  ends_on: Day | null;
  closed_on: Day | null;
  billing_period: BillingPeriod;
  status: Status;
  notes: string;
  category?: string;
  warn_days: number | null;
  days_left: number | null;
  urgency: 'urgent' | 'soon' | 'later' | null;
}

export type Dated = TrialView & { ends_on: Day; days_left: number };

export interface Draft extends Pick<
  TrialView,
  'kind' | 'service' | 'started_on' | 'ends_on' | 'price_minor' | 'billing_period' | 'source' | 'notes' | 'warn_days'
> {
  id: number | null;
  currency: string;
  category: string | null;
}

export interface QuickGuess {
  service?: string;
  started_on?: Day;
  ends_on?: Day;
  price_minor?: number;
  currency?: string;
  billing_period?: BillingPeriod;
}

export interface Settings {
  first_warning_days: number;
  final_warning: boolean;
  notify_at: string;
  quiet_hours: boolean;
  quiet_from: string;
  quiet_to: string;
  appearance: Appearance;
  menu_bar_icon: boolean;
  menu_bar_days: boolean;
  menu_bar_only: boolean;
  launch_at_login: boolean;
  currency: string;
  onboarded: boolean;
  subscriptions: boolean;
  renewal_warning_days: number;
  assistants: boolean;
  island: boolean;
  tell_found: boolean;
  offers: boolean;
  updates: boolean;
}

export interface Stats {
  saved_total: Money[];
  saved_count: number;
  saved_month: Money[];
  saved_month_count: number;
  still: Money[];
  running: number;
  next_48h: Money[];
  soon: Money[];
  later: Money[];
  after_48h: Money[];
  subscriptions: number;
  per_month: Money[];
  per_year: Money[];
}

export interface SourceView {
  id: number;
  kind: SourceKind;
  name: string;
  detail: string;
  state: 'connected' | 'reading' | 'needs_access' | 'error';
  error: string | null;
}

export interface Offer extends Priced {
  id: number;
  service: string;
  count: number;
  unit: 'day' | 'week' | 'month';
  period: BillingPeriod | null;
}

/** What a question would change of the record that it is about. */
export type Change = 'close' | 'end' | 'renewal' | 'price' | 'reopen';
/** Why the mail could not make the change by itself. */
export type Doubt = 'unproven' | 'not_to_you' | 'others_words' | 'other_sender';

/** A record to check that asks about a change to another record, `about`, which is in view. */
export interface Question {
  id: number;
  about: number;
  change: Change;
  /** Null for a question asked before the reason was kept. */
  doubt: Doubt | null;
}

/** The user's word on one record to check: its own, with the end that they gave it, or not theirs. */
export interface Answer {
  id: number;
  mine: boolean;
  ends_on: Day | null;
}

export interface Alert {
  trial: number;
  on: Day;
  what: { charged?: { cancelled_on: Day }; dearer?: { before: Money } };
}

export interface UiState {
  demo: boolean;
  today: Day;
  now: string;
  last_scan_at: string | null;
  scanning: boolean;
  trials: TrialView[];
  stats: Stats;
  sources: SourceView[];
  settings: Settings;
  notifications: 'allowed' | 'denied' | 'unasked' | 'unavailable';
  reminders_failed: boolean;
  /** What keeps Keldora from saving, or what became of its folder, in the user's words. */
  saving_trouble: string | null;
  updates_possible: boolean;
  update: { version: string; notes: string } | null;
  offers: Offer[];
  offers_possible: boolean;
  alerts: Alert[];
  refused: TrialView[];
  paid: { trial: number; count: number; total: Money[] }[];
  questions: Question[];
}

/** A whole state, and the version of the pages' state that it is. */
export type VersionedState = UiState & { version: number };
/**
 * The answer to a snapshot asked with the version that the page has: that state, that it is still the last, or the
 * one change that takes it to the last when the page missed only that.
 */
export type SnapshotAnswer = VersionedState | { version: number; same: true } | ChangeSince;

export interface IslandPayload {
  due: number[];
  found: number[];
  offers: number[];
}

export interface ImapLogin {
  host: string;
  port: number;
  user: string;
  password: string;
}

export interface Email {
  from: string;
  date: string;
  subject: string;
  body: string;
}

export interface AssistantSetup {
  app: boolean;
  code: boolean;
  command: string;
  config: string;
}

export interface Feedback {
  kind: 'bug' | 'idea';
  text: string;
  name: string;
  email: string;
}

export interface Events {
  changed: StateChange;
  navigate: string;
  assistant: { id: number; text: string };
  /** "reading", a sentence about what went wrong, or what was read. */
  picture: string | QuickGuess;
  island: IslandPayload;
}
