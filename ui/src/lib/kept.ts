/**
 * Lists made from lists that carry over from one state to the next. Most changes replace a few entries where they
 * stand; a list made from such a list then only needs those entries looked at again, instead of every entry.
 */

type Entry = { id: number };

/** The entries that changed where they stand, each with its entry in the list before. */
type Replaced<T> = { before: readonly T[]; pairs: [old: T, now: T][] };

const replacements = new WeakMap<readonly Entry[], Replaced<Entry>>();

/** Records that `after` is `before` with the entries of `pairs` replaced in place, and nothing else changed. */
export function markReplaced<T extends Entry>(before: readonly T[], after: readonly T[], pairs: [T, T][]) {
  replacements.set(after, { before, pairs } as Replaced<Entry>);
}

/** What `after` is of `before` when it is known to be that list with a few entries replaced in place. */
export function replacedSince<T extends Entry>(before: readonly T[] | null, after: readonly T[]) {
  const step = replacements.get(after) as Replaced<T> | undefined;
  return step && step.before === before ? step.pairs : null;
}

/**
 * The entries of a list put in groups, each in the list's order, and the groups one after the other: `rank` gives an
 * entry's group, counted from 0, or -1 to leave it out. It remembers its last list: given the next list of a
 * replacement, it looks at the replaced entries alone, and keeps its last answer, the same array, when none of them
 * is in it; any other list is grouped whole.
 */
export function keptRanks<T extends Entry>(rank: (entry: T) => number) {
  let from: readonly T[] | null = null;
  let made: T[] = [];
  let places: Map<number, number> | null = null;

  const patched = (pairs: [T, T][]) => {
    const inMade: [T, T][] = [];
    for (const pair of pairs) {
      const [was, now] = [rank(pair[0]), rank(pair[1])];
      // An entry that comes, goes or moves to another group moves the others: that needs the whole pass.
      if (was !== now) return null;
      if (now >= 0) inMade.push(pair);
    }
    if (inMade.length === 0) return made;
    places ??= new Map(made.map(({ id }, index) => [id, index]));
    const next = made.slice();
    for (const [, now] of inMade) next[places.get(now.id)!] = now;
    markReplaced(made, next, inMade);
    return next;
  };

  const whole = (list: readonly T[]) => {
    const groups: T[][] = [];
    for (const entry of list) {
      const group = rank(entry);
      if (group >= 0) (groups[group] ??= []).push(entry);
    }
    return groups.length === 1 ? groups[0] : groups.flatMap((group) => group ?? []);
  };

  return (list: readonly T[]): T[] => {
    if (list === from) return made;
    const pairs = replacedSince(from, list);
    const next = pairs && patched(pairs);
    from = list;
    if (next) return (made = next);
    places = null;
    return (made = whole(list));
  };
}

/** `keptRanks` of one group: the entries that `keep` keeps. */
export const keptFilter = <T extends Entry>(keep: (entry: T) => boolean) =>
  keptRanks<T>((entry) => (keep(entry) ? 0 : -1));
