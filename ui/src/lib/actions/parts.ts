import type { Lists } from '../store/lists.svelte';
import type { Place } from '../store/place.svelte';
import type { Program, Run } from '../store/program.svelte';
import type { Toasts } from '../store/toasts.svelte';

/** The store's parts, of which each kind of action is handed only those that it needs (a `Pick` of them). */
export interface Parts {
  program: Program;
  place: Place;
  lists: Lists;
  toasts: Toasts;
  /** Awaits a command, and says in a toast why it failed: `reporting`. */
  run: Run;
}
