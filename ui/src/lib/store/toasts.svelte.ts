import { on } from 'svelte/events';

/** What a toast's Undo takes back, and its spoken name: "Undo cancelling Linear". */
export interface Undo {
  name: string;
  run(): unknown;
}

interface Toast {
  text: string;
  undo?: Undo;
}

/** The one toast that the page shows, which goes by itself after a while, and its Undo. */
export class Toasts {
  #toast = $state.raw<Toast | null>(null);
  #timer?: number;
  #held = new Set<'pointer' | 'focus'>();

  get toast() {
    return this.#toast;
  }

  say(text: string, undo?: Undo) {
    this.#toast = { text, undo };
    this.#held.clear();
    this.#dropLater();
  }

  /** A toast stays while the pointer or the focus is on it, so that its Undo can't vanish from under them. */
  holdToast(by: 'pointer' | 'focus', held: boolean) {
    if (held) this.#held.add(by);
    else this.#held.delete(by);
    this.#dropLater();
  }

  /**
   * A person who listens to each control as the Tab key reaches it may need far longer than the toast's time to come
   * to its Undo: while they go on pressing keys or moving the focus, a toast with Undo counts its time afresh.
   */
  followActivity(page: Document): () => void {
    const busy = () => this.#toast?.undo && this.#dropLater();
    const stops = [on(page, 'keydown', busy, { capture: true }), on(page, 'focusin', busy)];
    return () => stops.forEach((stop) => stop());
  }

  #dropLater() {
    clearTimeout(this.#timer);
    const toast = this.#toast;
    if (!toast || this.#held.size) return;
    this.#timer = setTimeout(() => (this.#toast = null), toast.undo ? 7000 : 4000);
  }

  readonly undo = () => {
    this.#toast?.undo?.run();
    this.#toast = null;
  };

  /** Takes the toast away now, for something else that shows in its stead. */
  hide() {
    this.#toast = null;
  }
}
