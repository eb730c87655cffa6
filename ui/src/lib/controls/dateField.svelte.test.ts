// @vitest-environment happy-dom
import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import { show } from '../shown';
import DateField from './DateField.svelte';

/** The field under a parent that binds the day, as the sheets do. */
function dateField(value: string, min?: string) {
  const props = $state({ label: 'Ends on', value, min, max: '9999-12-31' });
  show(DateField, props);
  const [month, day, year] = document.querySelectorAll('input');
  return { props, month, day, year };
}

function fill(field: HTMLInputElement, text: string) {
  field.value = text;
  field.dispatchEvent(new InputEvent('input', { bubbles: true }));
  flushSync();
}

test('each part is named for the day it is of, and shows that day', () => {
  const { month, day, year } = dateField('2026-12-31');
  expect([month, day, year].map((part) => [part.getAttribute('aria-label'), part.value])).toEqual([
    ['Ends on, month', '12'],
    ['Ends on, day', '31'],
    ['Ends on, year', '2026'],
  ]);
});

test.each([
  ['a day', '2', '14', '2027', '2027-02-14'],
  ['no day in February', '2', '30', '2027', ''],
  ['no year yet', '2', '14', '202', ''],
  ['no month', '13', '1', '2027', ''],
  ['digits alone', '0x3', '1a', '2027', '2027-03-01'],
])('typed, %s gives its value', (_, months, days, years, value) => {
  const { props, month, day, year } = dateField('');
  fill(month, months);
  fill(day, days);
  fill(year, years);
  expect(props.value).toBe(value);
});

test('a day set from outside shows in the parts, and one before the first allowed stops the form', () => {
  const { props, month, day, year } = dateField('', '2027-01-01');
  props.value = '2026-06-05';
  flushSync();
  expect([month.value, day.value, year.value]).toEqual(['06', '05', '2026']);
  expect(year.validationMessage).toBe('Choose 2027-01-01 or later.');
  fill(year, '2027');
  expect(year.validationMessage).toBe('');
});
