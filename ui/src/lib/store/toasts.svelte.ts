interface Toast {
  text: string;
  undo?: () => void;
}

/** The one toast that the page shows, which goes by itself after a while, and its Undo. */
export class Toasts {
  #toast = $state.raw<Toast | null>(null);
  #timer?: number;
  #held = new Set<'pointer' | 'focus'>();

  get toast() {
    return this.#toast;
  }

  say(text: string, undo?: () => void) {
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

  #dropLater() {
    clearTimeout(this.#timer);
    const toast = this.#toast;
    if (!toast || this.#held.size) return;
    this.#timer = setTimeout(() => (this.#toast = null), toast.undo ? 7000 : 4000);
  }

  readonly undo = () => {
    this.#toast?.undo?.();
    this.#toast = null;
  };

  /** Takes the toast away now, for something else that shows in its stead. */
  hide() {
    this.#toast = null;
  }
}
