import { api } from '../api';
import { weekdayDate } from '../days';
import { landOnEntry } from '../landing';
import type { Draft, Events } from '../types';
import type { Parts } from './parts';
import { failureOf } from './run';

type Needs = Pick<Parts, 'place' | 'toasts'>;

/** What the editor of a record asks of the program: saving it, the guesses that help type it, and its draft. */
export class Editor {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /**
   * Saves the draft, goes to its entry and says so; a new one takes the focus once it shows. Answers why it failed,
   * which the editor shows beside its fields, or the empty text.
   */
  save(draft: Draft, isNew: boolean) {
    return failureOf(
      api.saveTrial(draft).then((saved) => {
        this.#parts.place.select(saved);
        if (isNew) landOnEntry(saved);
        this.#parts.toasts.say(savedText(draft, isNew));
      }),
    );
  }

  /** Names of services that begin as the text does; none when the program can't say. */
  suggest(text: string) {
    return api.suggest(text).catch((): string[] => []);
  }

  /** What a typed line says of a record ("Netflix 9.99 monthly"); null when the program can't say. */
  guess(line: string) {
    return api.quickParse(line).catch(() => null);
  }

  /** A picture being read is said in the toast; once read, it fills a new record's editor. */
  pictured(read: Events['picture']) {
    if (typeof read === 'string') return this.#parts.toasts.say(read === 'reading' ? 'Reading the picture…' : read);
    this.#parts.toasts.hide();
    this.#parts.place.open({ kind: 'trial', trial: null, filled: read });
  }

  /** Hands the open editor's draft to the program for the next start; null for none. Nothing to say if it fails. */
  keep(draft: object | null) {
    return api.keepSheet(draft).catch(() => {});
  }

  /** The draft kept at the last quit, once; null for none, or when the program can't say. */
  takeKept() {
    return api.takeSheet().catch(() => null);
  }
}

function savedText({ service, kind, ends_on }: Draft, isNew: boolean) {
  if (!isNew) return `${service} saved.`;
  return kind === 'trial' ? `${service} added. It converts on ${weekdayDate(ends_on)}.` : `${service} added.`;
}
