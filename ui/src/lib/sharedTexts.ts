import type { TrialView } from './types';

/** The fields whose texts repeat from entry to entry: a few words, days and currencies, and the mailboxes. */
const repeating = [
  'kind',
  'source',
  'started_on',
  'ends_on',
  'closed_on',
  'currency',
  'billing_period',
  'status',
  'urgency',
  'category',
] as const;

/**
 * Lets the entries share one copy of each text that many of them hold. A state read from the program gives every
 * entry copies of its own: with thousands of entries, thousands of the same few words and days.
 */
export function shareTexts(...lists: TrialView[][]) {
  const copies = new Map<string, string>();
  for (const entries of lists)
    for (const entry of entries)
      for (const key of repeating) {
        const text = entry[key];
        if (typeof text !== 'string') continue;
        const copy = copies.get(text);
        if (copy === undefined) copies.set(text, text);
        else (entry as unknown as Record<string, string>)[key] = copy;
      }
}
