import { replacedSince } from '$lib/kept';
import { perMonth } from '$lib/money';
import type { TrialView } from '$lib/types';
import { compareTexts, statusLabel } from '$lib/words';

export type Column = 'service' | 'kind' | 'category' | 'started_on' | 'ends_on' | 'price_minor' | 'status';
export type Sort = { column: Column; direction: 1 | -1 } | null;

export const headers = (withSubs: boolean): [Column, string][] => [
  ['service', withSubs ? 'Service' : 'Trial'],
  ...(withSubs ? [['kind', 'Type'] satisfies [Column, string]] : []),
  ['category', 'Category'],
  ['started_on', withSubs ? 'Started or paid' : 'Started'],
  ['ends_on', withSubs ? 'Next charge' : 'Converts'],
  ['price_minor', 'Price'],
  ['status', 'Status'],
];

/** A click on a header goes from unsorted to ascending, to descending and back. */
export function nextSort(sort: Sort, column: Column): Sort {
  if (sort?.column !== column) return { column, direction: 1 };
  return sort.direction === 1 ? { column, direction: -1 } : null;
}

function sortValue(trial: TrialView, column: Column) {
  if (column === 'status') return statusLabel(trial);
  return (column === 'price_minor' ? perMonth(trial) : null) ?? trial[column] ?? null;
}

/** Entries without a value go last in both directions. */
export function sorted(trials: TrialView[], sort: Sort) {
  if (!sort) return trials;
  return trials.toSorted((first, second) => {
    const [a, b] = [sortValue(first, sort.column), sortValue(second, sort.column)];
    if (a === null || b === null) return Number(a === null) - Number(b === null);
    return sort.direction * (typeof a === 'number' ? a - Number(b) : compareTexts(a, String(b)));
  });
}

/**
 * `sorted` that remembers its last answer. The sort is stable, so an entry that a change replaced with one of the
 * same value keeps its place: when every replaced entry does, the last order stands with the new entries in it.
 */
export function keptSorted() {
  let [from, by, made] = [null as TrialView[] | null, null as Sort, [] as TrialView[]];
  return (trials: TrialView[], sort: Sort) => {
    if (!sort) return ([from, by, made] = [trials, null, trials])[2];
    const pairs = sort === by ? replacedSince(from, trials) : null;
    let next: TrialView[] | null = null;
    if (trials === from && sort === by) next = made;
    else if (pairs?.every(([was, now]) => sortValue(was, sort.column) === sortValue(now, sort.column))) {
      const now = new Map(pairs.map((pair) => [pair[0], pair[1]]));
      next = made.map((entry) => now.get(entry) ?? entry);
    }
    [from, by, made] = [trials, sort, next ?? sorted(trials, sort)];
    return made;
  };
}
