import { api } from '../api';
import type { Feedback as Message } from '../types';
import type { Parts } from './parts';

type Needs = Pick<Parts, 'toasts' | 'run'>;

/** Sending the user's word about Keldora to its makers. */
export class Feedback {
  readonly #parts: Needs;

  constructor(parts: Needs) {
    this.#parts = parts;
  }

  /** What is sent along with the message (the version, the system), to show the user first; empty if unknown. */
  async about() {
    let about = '';
    await this.#parts.run(api.feedbackAbout().then((text) => (about = text)));
    return about;
  }

  /** Sent by Keldora, handed to the user's mail app to send, or failed with a toast of why. */
  async send(message: Message, about: string): Promise<'sent' | 'drafted' | 'failed'> {
    const sending = api.feedback(message, about);
    if (!(await this.#parts.run(sending))) return 'failed';
    const sent = await sending;
    this.#parts.toasts.say(sent ? 'Sent. Thank you.' : 'Your message is ready in your mail app. Press send there.');
    return sent ? 'sent' : 'drafted';
  }
}
