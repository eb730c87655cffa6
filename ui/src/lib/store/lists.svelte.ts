import { keptFilter, replacedSince } from '../kept';
import { readLocal, writeLocal } from '../local';
import type { Dated, TrialView } from '../types';
import { compareTexts } from '../words';
import type { Program } from './program.svelte';

export const isActive = (trial: TrialView) => trial.status === 'active';
export const isDated = (trial: TrialView): trial is Dated =>
  isActive(trial) && !!trial.ends_on && (trial.days_left ?? -1) >= 0;

/** What the views list, made from the program's state, and what the page remembers the user saw and confirmed. */
export class Lists {
  #seen = $state(readLocal('seen', 0));
  /** Finds that the user confirmed. */
  #known = $state.raw(readLocal('known', []));
  readonly #program: Program;

  constructor(program: Program) {
    this.#program = program;
  }

  get seen() {
    return this.#seen;
  }

  // By a function, since the program is handed in only after the fields are made. Each list is patched from the
  // last where a change only replaced entries, so that a change costs what it touches, not every entry.
  readonly withSubs = $derived.by(() => this.#program.snap?.settings.subscriptions ?? false);
  readonly #listed = $derived(keptFilter<TrialView>(this.withSubs ? () => true : ({ kind }) => kind === 'trial'));
  readonly items = $derived.by(() => this.#listed(this.#program.snap?.trials ?? []));
  readonly #subs = keptFilter<TrialView>(({ kind }) => kind === 'subscription');
  readonly subs = $derived(this.#subs(this.items));
  readonly #dated = keptFilter(isDated);
  readonly dated = $derived(this.#dated(this.items) as Dated[]);
  readonly #running = keptFilter<Dated>(({ kind }) => kind === 'trial');
  readonly running = $derived(this.#running(this.dated));
  readonly #review = keptFilter<TrialView>(({ status }) => status === 'detected');
  readonly review = $derived(this.#review(this.items));
  /** The records to check that ask about a change to another record, by their id. */
  readonly questions = $derived.by(
    () => new Map((this.#program.snap?.questions ?? []).map((asked) => [asked.id, asked])),
  );
  readonly #knownIds = $derived(new Set(this.#known));
  readonly #fresh = $derived(this.newerOf(this.#seen));
  readonly fresh = $derived(this.#fresh(this.items));
  readonly #categories = categoryNames();
  readonly categories = $derived(this.#categories(this.items));

  /**
   * Picks what was found in mail after the entry `since`, without the user having been asked. A filter that its
   * view keeps, so that each change looks again only at the entries that it replaced.
   */
  newerOf(since: number) {
    const known = this.#knownIds;
    return keptFilter<TrialView>(
      (item) => item.id > since && isActive(item) && item.subject !== null && !known.has(item.id),
    );
  }

  /** Marks everything on the list as seen. */
  look() {
    const highest = this.items.reduce((most, { id, status }) => (status === 'detected' ? most : Math.max(most, id)), 0);
    if (highest > this.#seen) writeLocal('seen', (this.#seen = highest));
  }

  /** A find that the user confirmed is no news any more. */
  remember(id: number) {
    writeLocal('known', (this.#known = [...this.#known, id].slice(-200)));
  }

  /** Forgets which finds were confirmed. */
  forget() {
    this.#known = [];
  }
}

/**
 * The categories in use, in the order of their names. It counts the entries of each, so that a change of one entry's
 * category costs that entry, and sorts only when a name comes or goes.
 */
export function categoryNames() {
  let from: readonly TrialView[] | null = null;
  let counts = new Map<string, number>();
  let names: string[] = [];
  const add = (category: string | undefined | null, by: number) => {
    if (category === undefined || category === null) return;
    const count = (counts.get(category) ?? 0) + by;
    if (count > 0) counts.set(category, count);
    else counts.delete(category);
  };
  return (items: readonly TrialView[]) => {
    if (items === from) return names;
    const pairs = replacedSince(from, items);
    if (!pairs) counts = new Map();
    for (const [was, now] of pairs ?? []) {
      add(was.category, -1);
      add(now.category, 1);
    }
    if (!pairs) for (const { category } of items) add(category, 1);
    from = items;
    const same = names.length === counts.size && names.every((name) => counts.has(name));
    return same ? names : (names = [...counts.keys()].sort(compareTexts));
  };
}
