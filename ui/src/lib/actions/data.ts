import { api } from '../api';
import { clearLocal } from '../local';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'place' | 'lists' | 'toasts' | 'run'>;

/** The user's data as a whole: taken out of Keldora into files, or deleted from this computer. */
export class Data {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** An export answers the file's path, or null when the user chose none, which needs no word. */
  #save(exporting: Promise<string | null>) {
    return this.#parts.run(exporting.then((path) => path && this.#parts.toasts.say(`Saved to ${path}`)));
  }

  exportSheet() {
    return this.#save(api.exportSheet());
  }

  exportData() {
    return this.#save(api.exportData());
  }

  /** Deletes everything, and the page forgets what it remembered of it too, as a new one would start. */
  async deleteAll() {
    if (!(await this.#parts.run(api.deleteAll()))) return false;
    clearLocal();
    this.#parts.place.reset();
    this.#parts.lists.forget();
    this.#parts.toasts.say('Everything was deleted from this computer.');
    return true;
  }
}
