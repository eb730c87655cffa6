// @vitest-environment happy-dom
import { expect, test, vi } from 'vitest';
import { show } from '../shown';
import { pageStore } from '../store.svelte';
import DayStepper from './DayStepper.svelte';
import TimeField from './TimeField.svelte';

/** The stepper under a parent that takes what it passes on, as the settings do. */
function stepper(value: number, least?: number) {
  const change = vi.fn((days: number) => (props.value = days));
  const props = $state({ value, least, label: 'Trials', change });
  show(DayStepper, props);
  const [fewer, more] = document.querySelectorAll('button');
  return { field: document.querySelector('input')!, fewer, more, change };
}

/** Types as a person does: the browser asks before it inserts, and inserts only when not told otherwise. */
function type(field: HTMLInputElement, text: string) {
  for (const data of text) {
    field.dispatchEvent(new KeyboardEvent('keydown', { key: data, bubbles: true }));
    const asked = new InputEvent('beforeinput', { data, inputType: 'insertText', bubbles: true, cancelable: true });
    if (!field.dispatchEvent(asked)) continue;
    const at = field.selectionStart ?? field.value.length;
    field.value = field.value.slice(0, at) + data + field.value.slice(field.selectionEnd ?? at);
    field.setSelectionRange(at + 1, at + 1);
    field.dataset.edited = 'yes';
    field.dispatchEvent(new InputEvent('input', { data, inputType: 'insertText', bubbles: true }));
  }
}

/** Leaves the field as Tab does: a change first, when the person changed its text. */
function leave(field: HTMLInputElement) {
  if (field.dataset.edited) field.dispatchEvent(new Event('change', { bubbles: true }));
  delete field.dataset.edited;
  field.blur();
}

test('a typed number replaces the shown days, wherever a click left the caret', () => {
  const { field, change } = stepper(3);
  field.focus();
  field.setSelectionRange(1, 1); // the click after the focus undoes the selection
  type(field, '5');
  leave(field);
  expect(change).toHaveBeenCalledExactlyOnceWith(5);
  expect(field.value).toBe('5');
});

test('after the first key the field is edited as any other, and each key passes the number on', () => {
  const { field, change } = stepper(3);
  field.focus();
  type(field, '1');
  type(field, '2');
  leave(field);
  expect(change.mock.calls).toEqual([[1], [12]]);
});

test('a typed number is passed on before the field is left, so that Return in a form or a quit keeps it', () => {
  const { field, change } = stepper(3, 1);
  field.focus();
  type(field, '7');
  expect(change).toHaveBeenCalledExactlyOnceWith(7);
  field.value = '';
  field.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
  expect(field.value).toBe('');
  type(field, '0');
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  expect(change.mock.calls).toEqual([[7], [1]]);
  expect(field.value).toBe('1');
});

test.each([
  ['120', 90, '90'],
  ['abc', null, '4'],
  ['', null, '4'],
  ['0', 1, '1'],
  ['2.6', 3, '3'],
])('typing %j passes on %j and shows %j', (text, passed, shownAfter) => {
  const { field, change } = stepper(4, 1);
  field.focus();
  field.value = text;
  field.dataset.edited = 'yes';
  leave(field);
  expect(change.mock.calls).toEqual(passed === null ? [] : [[passed]]);
  expect(field.value).toBe(shownAfter);
});

test.each([
  [0, undefined, true, false],
  [1, 1, true, false],
  [2, 1, false, false],
  [90, 0, false, true],
])('at %i with least %j, "−" disabled %j and "+" disabled %j', (value, least, fewerOff, moreOff) => {
  const { fewer, more } = stepper(value, least);
  expect([fewer.disabled, more.disabled]).toEqual([fewerOff, moreOff]);
});

test('the buttons and arrows step by one day', () => {
  const { field, more, change } = stepper(4);
  more.click();
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }));
  expect(change.mock.calls).toEqual([[5], [4]]);
});

function timeField(value: string) {
  const change = vi.fn((time: string) => (props.value = time));
  const props = $state({ value, label: 'Quiet from', change });
  show(TimeField, props);
  const field = document.querySelector('input')!;
  field.focus();
  return { field, change };
}

test.each([
  ['Tab', (field: HTMLInputElement) => field.blur()],
  [
    'a click elsewhere',
    () => {
      const elsewhere = document.body.appendChild(document.createElement('button'));
      elsewhere.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      elsewhere.focus();
    },
  ],
  [
    'Return',
    (field: HTMLInputElement) => {
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      field.dispatchEvent(new Event('change', { bubbles: true }));
      field.blur();
    },
  ],
])('a typed time is saved once when the field is left by %s', (_, leaveBy) => {
  const { field, change } = timeField('22:00');
  field.value = '23:15';
  leaveBy(field);
  expect(change).toHaveBeenCalledExactlyOnceWith('23:15');
});

test('a time is passed on as it is typed, and a half-typed one waits without a word', () => {
  const { field, change } = timeField('22:00');
  field.value = '';
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.value = '23:15';
  field.dispatchEvent(new Event('input', { bubbles: true }));
  expect(change).toHaveBeenCalledExactlyOnceWith('23:15');
  expect(pageStore.toasts.toast).toBeNull();
});

test('an impossible time is answered with a word, and the field shows the saved one again', () => {
  const { field, change } = timeField('22:00');
  field.value = '25:70';
  field.blur();
  expect(change).not.toHaveBeenCalled();
  expect(field.value).toBe('22:00');
  expect(pageStore.toasts.toast?.text).toBe('That isn’t a time of day. Quiet from stays at 22:00.');
});
