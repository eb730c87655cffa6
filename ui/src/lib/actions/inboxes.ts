import { api } from '../api';
import { errorText } from '../channel';
import type { Sheet } from '../store/place.svelte';
import type { ImapLogin, SourceKind } from '../types';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'place' | 'toasts' | 'run'>;

/** The inboxes that Keldora reads: connecting and removing them, reading them now, and a record's mail in them. */
export class Inboxes {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /**
   * Connects an inbox from the sheet `asked`, which closes once it is connected. A sign-in in the browser can outlast
   * that sheet, and another may be open by then: a failure is the answer, for the sheet to show, only while it still
   * shows, and a toast after.
   */
  async add(kind: SourceKind, imap: ImapLogin | null, asked: Sheet | null) {
    try {
      await api.addSource(kind, imap);
      if (this.#parts.place.sheet === asked) this.#parts.place.closeSheet();
      this.#parts.toasts.say('Connected. Looking for trials in the last 90 days.');
    } catch (failure) {
      if (this.#parts.place.sheet === asked) return errorText(failure);
      this.#parts.toasts.say(errorText(failure));
    }
    return '';
  }

  remove(id: number) {
    return this.#parts.run(api.removeSource(id));
  }

  scan() {
    return this.#parts.run(api.scan());
  }

  /** The user has seen what the inboxes' details tell, such as of mail passed over. Nothing to say if it fails. */
  notesSeen() {
    return api.inboxNotesSeen().catch(() => {});
  }

  /** The mail apps on this computer; none when the program can't say. */
  mailApps() {
    return api.mailApps().catch((): SourceKind[] => []);
  }

  /** Whether Keldora may read the mail app's folder; no when the program can't say. */
  hasMailAccess() {
    return api.hasMailAccess().catch(() => false);
  }

  /** The system's page where the user lets Keldora read the mail app's folder. */
  openMailAccess() {
    return this.#parts.run(api.openMailAccess());
  }

  openSpark() {
    return this.#parts.run(api.openSpark());
  }

  /** How many accounts Spark shares; -1 when it does not answer. */
  sparkShared() {
    return api.sparkShared().catch(() => -1);
  }

  /**
   * A record's email, or null where it opened in the mail app. A failure is left to the sheet, which says it in
   * place of the email.
   */
  readEmail(id: number) {
    return api.readEmail(id);
  }
}
