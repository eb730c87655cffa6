import { api } from '../api';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'run'>;

/** What a window tells the program of itself, and asks of the other windows. */
export class Windows {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** The main window has its state, and then its first frame painted. */
  ready(painted: boolean) {
    return api.ready(painted);
  }

  /** The program keeps a picture of the timeline at rest, to show while the next start loads. */
  keepPicture() {
    return api.keepPicture();
  }

  /** The program keeps the first view's frame (its key and markup, as text) for the next start to show at once. */
  keepFrame(frame: string) {
    return api.keepFrame(frame);
  }

  /** Opens the main window on a tab or an entry ("list", "trial/7"). */
  openMain(target: string) {
    return this.#parts.run(api.openMain(target));
  }
}
