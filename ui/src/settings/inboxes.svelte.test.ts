// @vitest-environment happy-dom
import { calls } from '$lib/program';
import { pageStore } from '$lib/store.svelte';
import type { SourceView, UiState } from '$lib/types';
import { flushSync, mount, unmount } from 'svelte';
import { expect, test } from 'vitest';
import Inboxes from './Inboxes.svelte';

const note = 'The mail server sent a message that Keldora couldn’t read, so it has been passed over.';
const inbox = (error: string | null): SourceView => ({
  id: 1,
  kind: 'imap',
  name: 'Fastmail',
  detail: 'ada@fastmail.com',
  state: 'connected',
  error,
});

test('a note under an inbox has been seen once the user leaves it, and only then', () => {
  for (const [error, told] of [
    [note, true],
    [null, false],
  ] as const) {
    pageStore.program.take({ sources: [inbox(error)], trials: [], refused: [], settings: {} } as unknown as UiState);
    const before = calls.length;
    const view = mount(Inboxes, { target: document.body });
    flushSync();
    expect(document.body.textContent).toContain(error ?? 'Connected');
    expect(calls).toHaveLength(before);
    void unmount(view);
    expect(calls.slice(before).map(({ command }) => command)).toEqual(told ? ['inbox_notes_seen'] : []);
  }
});
