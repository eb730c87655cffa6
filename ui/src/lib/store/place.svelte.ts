import type { QuickGuess, SourceKind, TrialView } from '../types';
import { isActive, isDated, type Lists } from './lists.svelte';
import type { Program } from './program.svelte';

export const tabs = ['timeline', 'list', 'settings'] as const;
export type Tab = (typeof tabs)[number];

export type Sheet =
  | { kind: 'trial'; trial: TrialView | null; filled?: QuickGuess; kept?: unknown }
  | { kind: 'email' | 'wrong' | 'refund'; trial: TrialView }
  | { kind: 'inbox'; start?: SourceKind }
  | { kind: 'category'; name: string }
  | { kind: 'check' | 'clean-up' | 'feedback' | 'delete-all' };

/** Where the page is: its tab, the sheet over it, the entry that it is on, and the list's filter. */
export class Place {
  #tab = $state<Tab>('timeline');
  #sheet = $state.raw<Sheet | null>(null);
  #selected = $state<number | null>(null);
  #asking = $state<number | null>(null);
  #category = $state<string | null>(null);
  /** The entry that is leaving the dated ones, and the one after it, which takes its place once it has gone. */
  #heir = $state<{ from: number; to: number | undefined } | null>(null);
  readonly #program: Program;
  readonly #lists: Lists;

  constructor(program: Program, lists: Lists) {
    this.#program = program;
    this.#lists = lists;
  }

  get tab() {
    return this.#tab;
  }
  get sheet() {
    return this.#sheet;
  }
  get selected() {
    return this.#selected;
  }
  /** The entry whose cancel page was opened. The page asks whether it was cancelled. */
  get asking() {
    return this.#asking;
  }
  /** The list's filter. The empty text stands for the entries without a category. */
  get category() {
    return this.#category;
  }

  /**
   * The dated entry that the page is on: the chosen one, or the one that took its place when it left, or else the
   * first running trial or dated entry.
   */
  readonly current = $derived.by(
    // By a function, since the lists are handed in only after the fields are made.
    () => {
      const { dated, running } = this.#lists;
      const find = (wanted: number | undefined) => dated.find(({ id }) => id === wanted);
      const heir = this.#heir?.from === this.#selected ? find(this.#heir?.to) : undefined;
      return find(this.#selected ?? undefined) ?? heir ?? running.at(0) ?? dated.at(0);
    },
  );

  show(tab: Tab) {
    this.#tab = tab;
  }

  open(sheet: Sheet) {
    this.#sheet = sheet;
  }

  edit(trial: TrialView | null) {
    this.#sheet = { kind: 'trial', trial };
  }

  readonly closeSheet = () => {
    this.#sheet = null;
  };

  /** For an answer that may come late: closes the sheet that is open now, if it then still is. */
  sheetCloser() {
    const asked = this.#sheet;
    return () => {
      if (this.#sheet === asked) this.#sheet = null;
    };
  }

  select(id: number | null) {
    this.#selected = id;
  }

  /**
   * The entry that the page is on is about to leave the dated ones (kept, cancelled, removed): the page then goes on
   * with the one after it, or before it at the end, and not back at the first, wherever the timeline had scrolled to.
   */
  passOn(id: number) {
    if (this.current?.id !== id) return;
    const dated = this.#lists.dated;
    const at = dated.findIndex((entry) => entry.id === id);
    this.#selected = id;
    this.#heir = { from: id, to: (dated[at + 1] ?? dated[at - 1])?.id };
  }

  /** Goes to the entry whose cancel page was opened, and asks about it. */
  ask(id: number) {
    this.#selected = this.#asking = id;
  }

  stopAsking() {
    this.#asking = null;
  }

  filter(category: string | null) {
    this.#category = category;
  }

  /** Follows "add", "trial/7", "asked/7" or a tab's name. */
  go(route: string) {
    const [word, id] = route.split('/');
    const named = (trial: TrialView) => String(trial.id) === id;
    if (word === 'add') {
      this.edit(null);
    } else if (word === 'trial') {
      const trial = this.#program.snap?.trials.find(named);
      if (!trial) return;
      this.#sheet = trial.status === 'detected' ? { kind: 'check' } : null;
      if (!this.#sheet) this.#showEntry(trial);
    } else if (word === 'asked') {
      const trial = this.#lists.items.filter(isActive).find(named);
      if (!trial) return;
      this.#showEntry(trial);
      this.#asking = trial.id;
    } else {
      this.#tab = tabs.find((tab) => tab === word) ?? this.#tab;
    }
  }

  #showEntry(trial: TrialView) {
    this.#selected = trial.id;
    this.#tab = trial.kind === 'trial' && isDated(trial) ? 'timeline' : 'list';
  }

  /** Back where a new page starts. */
  reset() {
    this.#tab = 'timeline';
    this.#selected = this.#asking = this.#category = this.#heir = null;
  }
}
