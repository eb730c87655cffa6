import { api } from '../api';
import type { AssistantSetup, Events } from '../types';
import type { Parts } from './parts';
import type { Records } from './records';

const connected = {
  app: 'Click Install in Claude, and it’s connected.',
  code: 'Claude Code knows Keldora now. Start a new session to use it.',
};

/** Where the assistants are connected. */
export type AssistantApp = keyof typeof connected;

type Needs = Pick<Parts, 'program' | 'toasts' | 'run'>;

/** Letting an assistant reach Keldora (what it needs to be told, and connecting it), and what one did there. */
export class Assistants {
  readonly #records: Records;
  readonly #parts: Needs;

  constructor(parts: Needs, records: Records) {
    this.#parts = parts;
    this.#records = records;
  }

  /** What an assistant did, with the Undo of a record that it cancelled or kept, as if the user had. */
  assisted({ id, text }: Events['assistant']) {
    const trial = this.#parts.program.snap?.trials.find((trial) => trial.id === id);
    const undone = trial && (trial.status === 'cancelled' || trial.status === 'kept');
    this.#parts.toasts.say(text, undone ? this.#records.reopening(trial, trial.status) : undefined);
  }

  /** What to connect an assistant by hand with; null when the program can't say, which only the log is told. */
  setup() {
    return api.assistantSetup().catch((error): AssistantSetup | null => {
      console.warn(error);
      return null;
    });
  }

  async connect(to: AssistantApp) {
    if (await this.#parts.run(api.assistantConnect(to))) this.#parts.toasts.say(connected[to]);
  }
}
