import { api } from '../api';
import { errorText } from '../channel';
import { landOnEntry } from '../landing';
import { clearLocal } from '../local';
import type { Day, Events, Question, Settings, Status, TrialView } from '../types';
import { plural, statusChangeText, undoName } from '../words';
import { isActive, type Lists } from './lists.svelte';
import type { Place } from './place.svelte';
import type { Program } from './program.svelte';
import type { Toasts, Undo } from './toasts.svelte';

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

/** What the user asks of the program, and the toasts that say how it went. */
export class Actions {
  #updating = $state(false);
  #busy = false;
  #saving = Promise.resolve(true);
  #savesWaiting = 0;
  #saved: Partial<Settings> = {};
  readonly #program: Program;
  readonly #place: Place;
  readonly #lists: Lists;
  readonly #toasts: Toasts;

  constructor(program: Program, place: Place, lists: Lists, toasts: Toasts) {
    this.#program = program;
    this.#place = place;
    this.#lists = lists;
    this.#toasts = toasts;
  }

  get updating() {
    return this.#updating;
  }

  /** Awaits a command. When it fails, a toast says why and the answer is false. */
  async run(call: Promise<unknown>) {
    try {
      await call;
      return true;
    } catch (error) {
      this.#toasts.say(errorText(error));
      return false;
    }
  }

  /** A second change of status while one is under way is refused, with a word, not applied to what now shows. */
  async #alone(work: () => Promise<unknown>) {
    if (this.#busy) {
      this.#toasts.say('One moment: the last change isn’t made yet.');
      return false;
    }
    this.#busy = true;
    const done = await this.run(work());
    this.#busy = false;
    return done;
  }

  /** Undo brings the entry back where the focus can find it. */
  #reopen(trial: TrialView, status: Status): Undo {
    return {
      name: undoName(trial, status),
      run: () => {
        landOnEntry(trial.id);
        this.#place.select(trial.id);
        return this.run(api.setStatus(trial.id, 'active'));
      },
    };
  }

  assisted({ id, text }: Events['assistant']) {
    const trial = this.#program.snap?.trials.find((trial) => trial.id === id);
    const undone = trial && (trial.status === 'cancelled' || trial.status === 'kept');
    this.#toasts.say(text, undone ? this.#reopen(trial, trial.status) : undefined);
  }

  pictured(read: Events['picture']) {
    if (typeof read === 'string') return this.#toasts.say(read === 'reading' ? 'Reading the picture…' : read);
    this.#toasts.hide();
    this.#place.open({ kind: 'trial', trial: null, filled: read });
  }

  setStatus(trial: TrialView, status: Status) {
    return this.#alone(async () => {
      if (this.#place.asking === trial.id) this.#place.stopAsking();
      if (status !== 'active') this.#place.passOn(trial.id);
      await api.setStatus(trial.id, status);
      this.#toasts.say(statusChangeText(trial, status), isActive(trial) ? this.#reopen(trial, status) : undefined);
    });
  }

  /**
   * Gives the check sheet's answers in one piece: either all are taken or, with a toast of why, none. Its toast's
   * Undo takes them all back, so that a genuine change left unticked is not lost for good.
   */
  settle(decisions: Decision[]) {
    const close = this.#place.sheetCloser();
    return this.#alone(async () => {
      const questions = this.#lists.questions;
      const number = await api.settle(
        decisions.map(({ trial, mine, ends_on }) => ({
          id: trial.id,
          mine,
          ends_on: ends_on === trial.ends_on ? null : ends_on,
        })),
      );
      const mine = decisions.filter(({ mine }) => mine).map(({ trial }) => trial.id);
      for (const id of mine) if (!questions.has(id)) this.#lists.remember(id);
      // A question's yes changes the record that it asks about, and the question goes.
      if (mine.length) this.#place.select(questions.get(mine[0])?.about ?? mine[0]);
      close();
      const about = decisions.length === 1 ? decisions[0].trial.service : plural(decisions.length, 'find');
      this.#toasts.say(settledText(decisions, questions), {
        name: `Undo the ${decisions.length === 1 ? 'answer' : 'answers'} about ${about}`,
        run: () => this.run(api.unsettle(number)),
      });
    });
  }

  /** "today" or "tomorrow", and the time, of a moment that `snooze` answered. */
  snoozedUntil(moment: string) {
    return { day: moment.startsWith(this.#program.state.today) ? 'today' : 'tomorrow', time: moment.slice(11, 16) };
  }

  snooze({ id, service }: TrialView) {
    return this.run(
      api.snooze(id).then((moment) => {
        const { day, time } = this.snoozedUntil(moment);
        this.#toasts.say(`We’ll remind you about ${service} ${day === 'today' ? `today at ${time}` : day}.`);
      }),
    );
  }

  /** One entry's end date into the calendar, or every running entry's. */
  addToCalendar(trial: TrialView | null) {
    return this.run(
      api.addToCalendar(trial?.id ?? null).then(({ opened, path }) => {
        const dates = trial ? `${trial.service}’s end date` : 'The end dates';
        this.#toasts.say(opened ? `${dates} went to your calendar app.` : `Saved to ${path}`);
      }),
    );
  }

  async openCancel({ id }: TrialView) {
    if (await this.run(api.openCancel(id))) this.#place.ask(id);
  }

  /**
   * Saves the settings with some keys changed. The program takes them only whole, so saves go one after the
   * other, each with those before it, or a quick second change would undo the first.
   */
  set(patch: Partial<Settings>) {
    this.#savesWaiting++;
    this.#saving = this.#saving.then(async () => {
      const saved = await this.run(api.saveSettings({ ...this.#program.settings, ...this.#saved, ...patch }));
      if (saved) Object.assign(this.#saved, patch);
      if (--this.#savesWaiting === 0) this.#saved = {};
      return saved;
    });
  }

  async update() {
    if (this.#updating) return;
    this.#updating = true;
    await this.run(api.updateInstall());
    this.#updating = false;
  }

  async copy(text: string, thanks: string) {
    try {
      await navigator.clipboard.writeText(text);
      this.#toasts.say(thanks);
      return true;
    } catch {
      this.#toasts.say('Select the text and copy it.');
      return false;
    }
  }

  forgetEverything() {
    clearLocal();
    this.#place.reset();
    this.#lists.forget();
  }
}
