import { api } from '../api';
import { applyChange, type ChangeSince, type StateChange } from '../changes';
import { shareTexts } from '../sharedTexts';
import type { UiState } from '../types';
import { keepUnchanged } from '../unchanged';

/** Awaits a command. When it fails, a toast says why and the answer is false. */
export type Run = (call: Promise<unknown>) => Promise<boolean>;

/**
 * The program's latest state, and the page's clock. The state is never edited here: each change from the program
 * makes a new one of the last (`applyChange`), or replaces it whole when it doesn't fit, so after any command a
 * page shows what the program made of it.
 */
export class Program {
  #snap = $state.raw<UiState | null>(null);
  #clock = $state(Date.now());
  /** Of the program's state that `snap` is; null before the first that says. */
  #version: number | null = null;
  #catchingUp: Promise<boolean> | null = null;
  readonly #run: Run;

  /** `run` is how the catch-up reports a failure, as every command does. */
  constructor(run: Run) {
    this.#run = run;
  }

  get snap() {
    return this.#snap;
  }
  /** For views, which are drawn only once there is a state. */
  get state() {
    return this.#snap!;
  }
  get settings() {
    return this.state.settings;
  }

  readonly now = $derived(this.#snap?.demo ? Date.parse(this.#snap.now) : this.#clock);

  /** A hidden page has no timer, so that an idle Keldora does no work. */
  followClock() {
    let timer: number | undefined;
    const tick = () => {
      clearTimeout(timer);
      if (document.hidden) return;
      this.#clock = Date.now();
      timer = setTimeout(tick, 60_000);
    };
    document.addEventListener('visibilitychange', tick);
    tick();
  }

  /**
   * Follows the program's state. A change applies only to the version that it was made from; after a missed
   * one, or before the first whole state, the page asks for the whole state instead.
   */
  changed(change: StateChange) {
    if ('state' in change) return this.take(change.state, change.version);
    if (!this.#follow(change)) void this.catchUp();
  }

  /** Whether `change` applied: it does only on top of the version that it was made from. */
  #follow(change: ChangeSince) {
    const next = this.#snap && this.#version === change.since ? applyChange(this.#snap, change) : null;
    if (!next) return false;
    this.#version = change.version;
    this.#put(next);
    return true;
  }

  /**
   * Asks for the whole state once, however many changes miss it meanwhile. The program answers with the state only
   * when the page's is not the last that it sent.
   */
  catchUp() {
    const ask = (since: number | null): Promise<void> =>
      api.snapshot(since).then((answer) => {
        if ('same' in answer) return;
        // A change that doesn't fit what the page has leaves it to ask for the whole state.
        if ('since' in answer) return this.#follow(answer) ? undefined : ask(null);
        const { version, ...state } = answer;
        this.take(state, version);
      });
    this.#catchingUp ??= this.#run(ask(this.#snap ? this.#version : null)).finally(() => (this.#catchingUp = null));
    return this.#catchingUp;
  }

  take(state: UiState, version: number | null = null) {
    shareTexts(state.trials, state.refused);
    const before = this.#snap;
    this.#version = version;
    this.#put(
      before
        ? {
            ...state,
            trials: keepUnchanged(before.trials, state.trials),
            refused: keepUnchanged(before.refused, state.refused),
          }
        : state,
    );
  }

  #put(state: UiState) {
    this.#snap = state;
    this.#clock = Date.now();
    const { dataset } = document.documentElement;
    if (state.settings.appearance === 'system') delete dataset.theme;
    else dataset.theme = state.settings.appearance;
  }
}
