import { api } from '../api';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'toasts' | 'run'>;

/** Keldora's own version, and getting a newer one. */
export class Updates {
  #updating = $state(false);
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** While a new version is being fetched and installed. */
  get updating() {
    return this.#updating;
  }

  /** The version running; empty when the program can't say, which only the log is told. */
  version() {
    return api.version().catch((error) => {
      console.warn(error);
      return '';
    });
  }

  /** Asks whether there is a newer version, which the program then offers. */
  look() {
    return this.#parts.run(
      api.updateLook().then((found) => found || this.#parts.toasts.say('You have the newest version.')),
    );
  }

  /** Installs the new version and starts it; a second press meanwhile does nothing. */
  async install() {
    if (this.#updating) return;
    this.#updating = true;
    await this.#parts.run(api.updateInstall());
    this.#updating = false;
  }
}
