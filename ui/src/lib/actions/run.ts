import { errorText } from '../channel';
import type { Run } from '../store/program.svelte';
import type { Toasts } from '../store/toasts.svelte';

/**
 * How every action awaits its command: when it fails, the toast says why in the program's own sentence, and the
 * answer is false, so that a view goes on only after what worked.
 */
export function reporting(toasts: Toasts): Run {
  return async (call) => {
    try {
      await call;
      return true;
    } catch (error) {
      toasts.say(errorText(error));
      return false;
    }
  };
}

/** For a failure that a sheet shows in itself: the sentence to show, or the empty text once the call went through. */
export function failureOf(call: Promise<unknown>): Promise<string> {
  return call.then(
    () => '',
    (error) => errorText(error),
  );
}
