/** What the subscriptions cost, and which of them do the same job. */

import { dayNumber } from '$lib/days';
import { perMonth, sumByCurrency } from '$lib/money';
import type { Day, Money, TrialView } from '$lib/types';

const families: Record<string, string[]> = {
  music: [
    'Spotify',
    'Apple Music',
    'YouTube Premium',
    'YouTube Music',
    'Deezer',
    'Tidal',
    'Qobuz',
    'SoundCloud',
    'Amazon Music',
  ],
  'films and series': [
    'Netflix',
    'Disney+',
    'Hulu',
    'Max',
    'HBO Max',
    'Paramount+',
    'Apple TV',
    'Amazon Prime',
    'Prime Video',
    'MUBI',
    'Crunchyroll',
    'SkyShowtime',
  ],
  'online storage': ['iCloud', 'Google One', 'Dropbox', 'Box'],
  'AI chat': ['ChatGPT', 'Claude', 'Perplexity', 'Gemini'],
  passwords: ['1Password', 'Bitwarden', 'Dashlane', 'LastPass'],
  'a VPN': ['NordVPN', 'ExpressVPN', 'Surfshark', 'Mullvad', 'Proton VPN'],
  'audiobooks and ebooks': ['Audible', 'Everand', 'Scribd', 'Kindle Unlimited', 'Kobo Plus'],
  'learning a language': ['Duolingo', 'Babbel', 'Busuu'],
  'calm and sleep': ['Headspace', 'Calm'],
  'virus protection': ['Norton', 'McAfee', 'Malwarebytes'],
};

export interface Overlap {
  kind: string;
  trials: TrialView[];
  monthly: Money[];
  /** Names this very set of services, so that a new one among them asks again. */
  key: string;
}

const isPaid = ({ status, price_minor }: TrialView) => status === 'active' && !!price_minor;

/** One sum for each currency, the largest first. */
function totals(entries: TrialView[], amount: (entry: TrialView) => number) {
  return sumByCurrency(
    entries.flatMap((entry) => (entry.currency ? { minor: amount(entry), currency: entry.currency } : [])),
  )
    .filter(({ minor }) => minor > 0)
    .sort((a, b) => b.minor - a.minor);
}

export const monthlyTotals = (entries: TrialView[]) => totals(entries, (entry) => perMonth(entry) ?? 0);
export const yearlyTotals = (entries: TrialView[]) => totals(entries, (entry) => 12 * (perMonth(entry) ?? 0));

/** The charges from today until `days` from now, both included. */
export function chargesWithin(entries: TrialView[], today: Day, days: number) {
  const charges = entries.filter(isPaid).flatMap((entry) => {
    const first = entry.ends_on ? dayNumber(entry.ends_on) - dayNumber(today) : -1;
    if (first < 0 || first > days) return [];
    return Array<TrialView>(entry.billing_period === 'weekly' ? Math.floor((days - first) / 7) + 1 : 1).fill(entry);
  });
  return { total: totals(charges, ({ price_minor }) => price_minor!), count: charges.length };
}

function beginsWithWord(service: string, name: string) {
  const lowered = service.toLowerCase();
  return lowered.startsWith(name.toLowerCase()) && !/^[\p{L}\p{N}]/u.test(lowered.slice(name.length));
}

export function overlaps(entries: TrialView[]): Overlap[] {
  return Object.entries(families).flatMap(([kind, names]) => {
    const nameOf = ({ service }: TrialView) => names.find((name) => beginsWithWord(service, name));
    const trials = entries.filter(isPaid).filter(nameOf);
    if (new Set(trials.map(nameOf)).size < 2) return [];
    const key = `${kind}: ${trials
      .map(({ service }) => service)
      .sort()
      .join(', ')}`;
    return { kind, trials, monthly: monthlyTotals(trials), key };
  });
}
