import type { Parts } from './parts';

type Needs = Pick<Parts, 'toasts'>;

/** Copying a text for the user to paste elsewhere. */
export class Clipboard {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** Thanks in a toast, or where the page may not copy, asks the user to copy it by hand. */
  async copy(text: string, thanks: string) {
    try {
      await navigator.clipboard.writeText(text);
      this.#parts.toasts.say(thanks);
      return true;
    } catch {
      this.#parts.toasts.say('Select the text and copy it.');
      return false;
    }
  }
}
