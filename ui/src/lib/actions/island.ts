import { api } from '../api';
import type { IslandPayload, Status } from '../types';
import type { Parts } from './parts';
import { snoozedUntil } from './reminders';

type Needs = Pick<Parts, 'program'>;

/**
 * What the island at the top of the screen asks of the program: what to ask about, its size, and its answers. The
 * island has no toast: a failed answer rejects, and the island says why in place of its question.
 */
export class Island {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** The queues of what to ask about, when the island opens. */
  about() {
    return api.islandAbout();
  }

  /** The island's window takes the size of what it shows. */
  fit(size: [width: number, height: number]) {
    return api.islandFit(size);
  }

  /** `done` names what has been dealt with, so that nothing queued meanwhile is closed unseen. */
  close(done: IslandPayload) {
    return api.islandClose(done);
  }

  openMain(target: string) {
    return api.openMain(target);
  }

  openCancel(id: number) {
    return api.openCancel(id);
  }

  /** "today" or "tomorrow", and the time, that the reminder comes back. */
  async snooze(id: number) {
    return snoozedUntil(await api.snooze(id), this.#parts.program.state.today);
  }

  setStatus(id: number, status: Status) {
    return api.setStatus(id, status);
  }

  offerOpen(id: number) {
    return api.offerOpen(id);
  }

  offerStarted(id: number) {
    return api.offerStarted(id);
  }
}
