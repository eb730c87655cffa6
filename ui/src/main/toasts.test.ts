// @vitest-environment happy-dom
import { flushSync } from 'svelte';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import Toasts from './Toasts.svelte';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test.each([
  ['the focus', 'focusin', 'focusout'],
  ['the pointer', 'pointerenter', 'pointerleave'],
])('a toast with Undo stays while it has %s, and for 7 s after', (_, come, go) => {
  show(Toasts, {});
  pageStore.toasts.say('Figma kept.', () => {});
  flushSync();
  vi.advanceTimersByTime(5000);
  const toast = document.querySelector('.toast')!;
  toast.dispatchEvent(new Event(come, { bubbles: come === 'focusin' }));
  vi.advanceTimersByTime(60_000);
  expect(pageStore.toasts.toast?.text).toBe('Figma kept.');

  toast.dispatchEvent(new Event(go, { bubbles: go === 'focusout' }));
  vi.advanceTimersByTime(6900);
  expect(pageStore.toasts.toast).not.toBeNull();
  vi.advanceTimersByTime(200);
  expect(pageStore.toasts.toast).toBeNull();
});

test('a toast without Undo goes after 4 s', () => {
  pageStore.toasts.say('Saved.');
  vi.advanceTimersByTime(4100);
  expect(pageStore.toasts.toast).toBeNull();
});
