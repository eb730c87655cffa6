// @vitest-environment happy-dom
import { answer, calls } from '$lib/program';
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import type { UiState } from '$lib/types';
import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import DetailLine from './DetailLine.svelte';

const figma = sample({ id: 1, kind: 'trial', service: 'Figma Professional' });
const notion = sample({ id: 2, kind: 'trial', service: 'Notion Plus' });

const button = (name: string) => document.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;

/** Enter on a focused button: the key comes first, then the click that it makes. */
function enter() {
  const focused = document.activeElement as HTMLElement;
  focused.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  if (focused instanceof HTMLButtonElement) focused.click();
  flushSync();
}

test('a kept trial leaves the focus on the line, which names the next; a second change waits for the first', async () => {
  const props = $state({ entry: figma });
  show(DetailLine, props);
  button('Keep it, Figma Professional').focus();
  enter();
  expect(calls.map(({ command, args }) => [command, args])).toEqual([['set_status', { id: 1, status: 'kept' }]]);

  // The program has taken Figma off the timeline, but not answered yet.
  props.entry = notion;
  flushSync();
  expect(document.activeElement?.textContent).toContain('Notion Plus becomes');
  enter();
  button('Keep it, Notion Plus').focus();
  enter();
  expect(calls).toHaveLength(1);
  expect(pageStore.toasts.toast?.text).toBe('One moment: the last change isn’t made yet.');

  await answer(calls[0]);
  expect(pageStore.toasts.toast).toMatchObject({ text: 'Keeping Figma Professional. No more reminders.' });
  expect(pageStore.toasts.toast?.undo?.name).toBe('Undo keeping Figma Professional');
});

test('an entry kept far down hands the page on to the one after it, and the last to the one before', async () => {
  const trials = [1, 2, 3, 4].map((id) => sample({ id, kind: 'trial', service: `Trial ${id}`, days_left: id }));
  const state = (left: typeof trials) =>
    ({ today: '2026-12-19', trials: left, refused: [], settings: {} }) as unknown as UiState;
  pageStore.program.take(state(trials));
  const keep = async (id: number, left: typeof trials) => {
    pageStore.place.select(id);
    const keeping = pageStore.records.setStatus(trials[id - 1], 'kept');
    // The new state comes before the answer.
    pageStore.program.take(state(left));
    expect(pageStore.place.current?.id).not.toBe(1);
    await answer(calls.at(-1)!);
    await keeping;
  };

  await keep(3, [trials[0], trials[1], trials[3]]);
  expect(pageStore.place.current?.id).toBe(4);
  await keep(4, [trials[0], trials[1]]);
  expect(pageStore.place.current?.id).toBe(2);
});

test('a press acts on the entry that was shown when it began', () => {
  const props = $state({ entry: figma });
  show(DetailLine, props);
  const later = button('Remind me later about Figma Professional');
  later.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
  props.entry = notion;
  flushSync();
  later.click();
  expect(calls.at(-1)).toMatchObject({ command: 'snooze', args: { id: 1 } });
});
