/** The one ordered channel between a page and the program, for calls, answers and events. */

import type { Events, UiState } from './types';

type Message = { id: number; result: unknown } | { id: number; error: string } | { event: string; payload: unknown };

declare global {
  interface Window {
    webkit?: { messageHandlers?: { keldora?: { postMessage(text: string): void } } };
    __KELDORA_RECEIVE__?: (message: Message) => void;
    __KELDORA_FIRST__?: UiState | null;
    /** Of the first state, among those that the program sends, so that its changes apply on top. */
    __KELDORA_FIRST_VERSION__?: number;
    __KELDORA_FINISH__?: () => Promise<void>;
  }
}

const program = window.webkit?.messageHandlers?.keldora;
const waiting = new Map<number, { resolve(result: unknown): void; reject(error: string): void }>();
const events = new EventTarget();
let lastId = 0;

window.__KELDORA_RECEIVE__ = (message) => {
  if ('event' in message) {
    events.dispatchEvent(new CustomEvent(message.event, { detail: message.payload }));
    return;
  }
  const call = waiting.get(message.id);
  waiting.delete(message.id);
  if ('error' in message) call?.reject(message.error);
  else call?.resolve(message.result);
};

const finishers: (() => void)[] = [];

/** Runs `hand` as Keldora quits, after the field being typed in has handed over its text. */
export function beforeQuit(hand: () => void): () => void {
  finishers.push(hand);
  return () => void finishers.splice(finishers.indexOf(hand), 1);
}

/**
 * Before Keldora quits, however it is quit: the field being typed in is left, so that it hands over its text, what
 * the page keeps for the next start is handed over, and every call that this or anything else started is let
 * finish. A call may start another once answered, as the settings' saves do.
 */
window.__KELDORA_FINISH__ = async () => {
  (document.activeElement as HTMLElement | null)?.blur();
  for (const hand of finishers) hand();
  do await new Promise((next) => setTimeout(next, 10));
  while (waiting.size);
};

/** Calls a command. A failure is the sentence to show. */
export function invoke<Result = void>(command: string, args: object = {}): Promise<Result> {
  if (!program) return Promise.reject('Keldora only runs inside its app.');
  return new Promise((resolve, reject) => {
    waiting.set(++lastId, { resolve, reject });
    program.postMessage(JSON.stringify({ id: lastId, command, args }));
  });
}

/** Follows an event until the function that this returns is called. */
export function listen<Name extends keyof Events>(name: Name, handler: (payload: Events[Name]) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent).detail);
  events.addEventListener(name, listener);
  return () => events.removeEventListener(name, listener);
}

export function errorText(error: unknown): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : '';
  // An empty toast would say nothing at all.
  return text.trim() ? text : 'Something went wrong.';
}
