// @vitest-environment happy-dom
import { calls } from '$lib/program';
import { pageStore, type Sheet } from '$lib/store.svelte';
import { expect, test } from 'vitest';

const refused = 'The server refused the password. Check it and try again.';
const connected = 'Connected. Looking for trials in the last 90 days.';

/** Where a failure to connect an inbox is said: in the sheet that asked while it shows, else in a toast. */
test.each<[string, string | null, (asked: Sheet) => Sheet | null, string, string | null]>([
  ['connected, the sheet closes and the toast says so', null, (asked) => asked, '', connected],
  ['a failure while the sheet shows is said in it, and no toast', refused, (asked) => asked, refused, null],
  ['a failure after the sheet was closed is said in a toast', refused, () => null, '', refused],
  [
    'a failure after another sheet opened leaves that one, and says it in a toast',
    refused,
    () => ({ kind: 'feedback' }),
    '',
    refused,
  ],
])('%s', async (_, failure, meanwhile, answer, toast) => {
  const asked: Sheet = { kind: 'inbox' };
  pageStore.place.open(asked);
  pageStore.toasts.hide();
  const adding = pageStore.inboxes.add(
    'imap',
    { host: 'imap.example.org', port: 993, user: 'ada', password: 'pw' },
    asked,
  );
  const call = calls.at(-1)!;
  expect(call.command).toBe('add_source');

  // A sign-in in the browser takes a while, and the user may move on meanwhile.
  const now = meanwhile(asked);
  if (now !== asked) now ? pageStore.place.open(now) : pageStore.place.closeSheet();
  window.__KELDORA_RECEIVE__!(failure === null ? { id: call.id, result: null } : { id: call.id, error: failure });

  expect(await adding).toBe(answer);
  expect(pageStore.place.sheet).toBe(failure === null ? null : now);
  expect(pageStore.toasts.toast?.text ?? null).toBe(toast);
});
