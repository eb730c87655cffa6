import { api } from '../api';
import type { Settings as Values } from '../types';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'program' | 'run'>;

/** Changing the settings. */
export class Settings {
  #saving = Promise.resolve(true);
  #savesWaiting = 0;
  #saved: Partial<Values> = {};
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /**
   * Saves the settings with some keys changed. The program takes them only whole, so saves go one after the
   * other, each with those before it, or a quick second change would undo the first.
   */
  set(patch: Partial<Values>) {
    this.#savesWaiting++;
    this.#saving = this.#saving.then(async () => {
      const saved = await this.#parts.run(
        api.saveSettings({ ...this.#parts.program.settings, ...this.#saved, ...patch }),
      );
      if (saved) Object.assign(this.#saved, patch);
      if (--this.#savesWaiting === 0) this.#saved = {};
      return saved;
    });
  }
}
