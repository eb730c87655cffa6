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

  // By a function, since the program is handed in only after the fields are made.
  readonly withSubs = $derived.by(() => this.#program.snap?.settings.subscriptions ?? false);
  // With subscriptions, the state's own list: a copy of thousands of entries would show nothing more.
  readonly items = $derived.by(() => {
    const trials = this.#program.snap?.trials ?? [];
    return this.withSubs ? trials : trials.filter(({ kind }) => kind === 'trial');
  });
  readonly subs = $derived(this.items.filter(({ kind }) => kind === 'subscription'));
  readonly dated = $derived(this.items.filter(isDated));
  readonly running = $derived(this.dated.filter(({ kind }) => kind === 'trial'));
  readonly review = $derived(this.items.filter(({ status }) => status === 'detected'));
  /** The records to check that ask about a change to another record, by their id. */
  readonly questions = $derived.by(
    () => new Map((this.#program.snap?.questions ?? []).map((asked) => [asked.id, asked])),
  );
  readonly fresh = $derived(this.newer(this.#seen));
  readonly categories = $derived.by(() => {
    const names = new Set<string>();
    for (const { category } of this.items) if (typeof category === 'string') names.add(category);
    return [...names].sort(compareTexts);
  });

  /** What was found in mail after the entry `since`, without the user having been asked. */
  newer(since: number) {
    return this.items.filter(
      (item) => item.id > since && isActive(item) && item.subject !== null && !this.#known.includes(item.id),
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
