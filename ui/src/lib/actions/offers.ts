import { api } from '../api';
import type { Offer } from '../types';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'toasts' | 'run'>;

/** The trials offered to try: seeing one, saying that it was started, and hiding it. */
export class Offers {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  open({ id }: Offer) {
    return this.#parts.run(api.offerOpen(id));
  }

  async started({ id, service }: Offer) {
    if (await this.#parts.run(api.offerStarted(id)))
      this.#parts.toasts.say(`${service} is on your list. We’ll remind you before it charges.`);
  }

  hide({ id }: Offer) {
    return this.#parts.run(api.offerHide(id));
  }
}
