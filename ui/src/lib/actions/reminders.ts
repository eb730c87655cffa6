import { api } from '../api';
import type { Day, TrialView } from '../types';
import type { Parts } from './parts';

/** "today" or "tomorrow", and the time, of a moment that `snooze` answered. */
export function snoozedUntil(moment: string, today: Day) {
  return { day: moment.startsWith(today) ? 'today' : 'tomorrow', time: moment.slice(11, 16) };
}

type Needs = Pick<Parts, 'program' | 'toasts' | 'run'>;

/** The reminders: asking again later, the notifications that bring them, and the calendar's. */
export class Reminders {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  snooze({ id, service }: TrialView) {
    return this.#parts.run(
      api.snooze(id).then((moment) => {
        const { day, time } = snoozedUntil(moment, this.#parts.program.state.today);
        this.#parts.toasts.say(`We’ll remind you about ${service} ${day === 'today' ? `today at ${time}` : day}.`);
      }),
    );
  }

  /** The user has read the notice about one record, such as of its price going up. */
  alertDone(trial: number) {
    return this.#parts.run(api.alertDone(trial));
  }

  askNotifications() {
    return this.#parts.run(api.askNotifications());
  }

  openNotificationSettings() {
    return this.#parts.run(api.openNotificationSettings());
  }

  /** Shows a reminder of a made-up trial at the top of the screen, to see what one looks like. */
  tryIsland() {
    return this.#parts.run(api.islandTry());
  }

  /** One entry's end date into the calendar, or every running entry's. */
  addToCalendar(trial: TrialView | null) {
    return this.#parts.run(
      api.addToCalendar(trial?.id ?? null).then(({ opened, path }) => {
        const dates = trial ? `${trial.service}’s end date` : 'The end dates';
        this.#parts.toasts.say(opened ? `${dates} went to your calendar app.` : `Saved to ${path}`);
      }),
    );
  }
}
