// @vitest-environment happy-dom
import { answer, calls } from '$lib/program';
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import type { Status, UiState } from '$lib/types';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { undoShortcut } from './shortcuts';
import Toasts from './Toasts.svelte';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const undo = (run = () => {}) => ({ name: 'Undo keeping Figma', run });

test.each([
  ['the focus', 'focusin', 'focusout'],
  ['the pointer', 'pointerenter', 'pointerleave'],
])('a toast with Undo stays while it has %s, and for 7 s after', (_, come, go) => {
  show(Toasts, {});
  pageStore.toasts.say('Figma kept.', undo());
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

test('while keys are pressed or the focus moves on, a toast with Undo counts its time afresh; one without does not', () => {
  const stop = pageStore.toasts.followActivity(document);
  const button = document.body.appendChild(document.createElement('button'));
  pageStore.toasts.say('Figma kept.', undo());
  // A Tab a second, as a person does who listens to each control's name, for far longer than the toast's time.
  for (let second = 0; second < 20; second++) {
    vi.advanceTimersByTime(1000);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' }));
    button.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
  }
  expect(pageStore.toasts.toast?.text).toBe('Figma kept.');
  vi.advanceTimersByTime(7100);
  expect(pageStore.toasts.toast).toBeNull();

  pageStore.toasts.say('Saved.');
  for (let second = 0; second < 5; second++) {
    vi.advanceTimersByTime(1000);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' }));
  }
  expect(pageStore.toasts.toast).toBeNull();
  stop();
});

test('Ctrl+Z does what the shown Undo does, but in a field it undoes the typing', () => {
  const run = vi.fn();
  const field = document.body.appendChild(document.createElement('input'));
  const press = (target: EventTarget, init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };
  const stop = (() => {
    const listener = (event: Event) => undoShortcut(event as KeyboardEvent);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
  })();

  pageStore.toasts.say('Figma kept.', undo(run));
  expect(press(field, { ctrlKey: true }).defaultPrevented).toBe(false);
  expect(press(document.body, { key: 'z' }).defaultPrevented).toBe(false);
  expect(press(document.body, { ctrlKey: true, shiftKey: true, key: 'Z' }).defaultPrevented).toBe(false);
  expect(run).not.toHaveBeenCalled();

  // On a Cyrillic layout the key gives "я".
  expect(press(document.body, { ctrlKey: true, key: 'я' }).defaultPrevented).toBe(true);
  expect(run).toHaveBeenCalledOnce();
  expect(pageStore.toasts.toast).toBeNull();
  expect(press(document.body, { ctrlKey: true }).defaultPrevented).toBe(false);
  stop();
});

test.each<[Status, string, string]>([
  ['cancelled', 'Figma cancelled in time.', 'Undo cancelling Figma'],
  ['kept', 'Keeping Figma. No more reminders.', 'Undo keeping Figma'],
  ['dismissed', 'Figma removed from your trials.', 'Undo removing Figma'],
])('after a change to %s, the Undo is named for what it undoes', async (status, text, name) => {
  vi.useRealTimers();
  show(Toasts, {});
  const figma = sample({ id: 1, kind: 'trial', service: 'Figma' });
  pageStore.program.take({ today: '2026-12-19', trials: [figma], refused: [], settings: {} } as unknown as UiState);
  const changing = pageStore.records.setStatus(figma, status);
  await answer(calls.at(-1)!);
  await changing;
  flushSync();
  expect(document.querySelector('.toast')?.textContent).toContain(text);
  expect(document.querySelector('.toast button')?.getAttribute('aria-label')).toBe(name);
});
