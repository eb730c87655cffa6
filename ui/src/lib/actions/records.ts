import { api } from '../api';
import { landOnEntry } from '../landing';
import { isActive } from '../store/lists.svelte';
import type { Undo } from '../store/toasts.svelte';
import type { Day, Question, Status, TrialView } from '../types';
import { plural, statusChangeText, undoName } from '../words';
import type { Parts } from './parts';

/** The user's answer about one find. */
export interface Decision {
  trial: TrialView;
  mine: boolean;
  ends_on: Day | null;
}

/** "1 added. 1 change made. 2 finds won’t be asked about again." */
export function settledText(decisions: Decision[], questions: Map<number, Question>) {
  const count = (mine: boolean, asks: boolean) =>
    decisions.filter((decision) => decision.mine === mine && questions.has(decision.trial.id) === asks).length;
  const [added, changed] = [count(true, false), count(true, true)];
  const refused = decisions.length - added - changed;
  return [
    added && `${added} added.`,
    changed && `${plural(changed, 'change')} made.`,
    refused && `${plural(refused, 'find')} won’t be asked about again.`,
  ]
    .filter(Boolean)
    .join(' ');
}

type Needs = Pick<Parts, 'place' | 'lists' | 'toasts' | 'run'>;

/** The changes that the user makes to records (status, answers, category, deleting), and the Undo of each. */
export class Records {
  #busy = false;
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** A second change of status while one is under way is refused, with a word, not applied to what now shows. */
  async #alone(work: () => Promise<unknown>) {
    if (this.#busy) {
      this.#parts.toasts.say('One moment: the last change isn’t made yet.');
      return false;
    }
    this.#busy = true;
    const done = await this.#parts.run(work());
    this.#busy = false;
    return done;
  }

  /** The Undo of a change of `trial` to `status`, which brings the entry back where the focus can find it. */
  reopening(trial: TrialView, status: Status): Undo {
    return {
      name: undoName(trial, status),
      run: () => {
        landOnEntry(trial.id);
        this.#parts.place.select(trial.id);
        return this.#parts.run(api.setStatus(trial.id, 'active'));
      },
    };
  }

  setStatus(trial: TrialView, status: Status) {
    return this.#alone(async () => {
      if (this.#parts.place.asking === trial.id) this.#parts.place.stopAsking();
      if (status !== 'active') this.#parts.place.passOn(trial.id);
      await api.setStatus(trial.id, status);
      this.#parts.toasts.say(
        statusChangeText(trial, status),
        isActive(trial) ? this.reopening(trial, status) : undefined,
      );
    });
  }

  /**
   * Gives the check sheet's answers in one piece: either all are taken or, with a toast of why, none. Its toast's
   * Undo takes them all back, so that a genuine change left unticked is not lost for good.
   */
  settle(decisions: Decision[]) {
    const close = this.#parts.place.sheetCloser();
    return this.#alone(async () => {
      const questions = this.#parts.lists.questions;
      const number = await api.settle(
        decisions.map(({ trial, mine, ends_on }) => ({
          id: trial.id,
          mine,
          ends_on: ends_on === trial.ends_on ? null : ends_on,
        })),
      );
      const mine = decisions.filter(({ mine }) => mine).map(({ trial }) => trial.id);
      for (const id of mine) if (!questions.has(id)) this.#parts.lists.remember(id);
      // A question's yes changes the record that it asks about, and the question goes.
      if (mine.length) this.#parts.place.select(questions.get(mine[0])?.about ?? mine[0]);
      close();
      const about = decisions.length === 1 ? decisions[0].trial.service : plural(decisions.length, 'find');
      this.#parts.toasts.say(settledText(decisions, questions), {
        name: `Undo the ${decisions.length === 1 ? 'answer' : 'answers'} about ${about}`,
        run: () => this.#parts.run(api.unsettle(number)),
      });
    });
  }

  /** Opens the service's cancel page, and then the page asks whether it was cancelled. */
  async openCancel({ id }: TrialView) {
    if (await this.openCancelPage(id)) this.#parts.place.ask(id);
  }

  /** Only opens the cancel page, where the page that opens it asks nothing after. */
  openCancelPage(id: number) {
    return this.#parts.run(api.openCancel(id));
  }

  async remove({ id, service }: TrialView) {
    if (await this.#parts.run(api.deleteTrial(id))) this.#parts.toasts.say(`${service} deleted.`);
  }

  /** Files the record under a category; null takes it out of any. */
  file({ id }: TrialView, category: string | null) {
    return this.#parts.run(api.setCategory(id, category));
  }

  /** Renames a category on every record in it; null takes them all out of it. */
  renameCategory(from: string, to: string | null) {
    return this.#parts.run(api.renameCategory(from, to));
  }
}
