// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { keyOf } from './shortcuts';

test.each([
  ['n', 'KeyN', 'n'],
  ['т', 'KeyN', 'n'],
  ['α', 'KeyA', 'a'],
  ['ف', 'KeyF', 'f'],
  ['б', 'Comma', ','],
  ['&', 'Digit1', '1'],
  [',', 'KeyM', ','],
  ['é', 'Digit2', '2'],
  ['N', 'KeyN', 'N'],
  ['y', 'KeyZ', 'y'],
  ['ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
])('%j on the key %s counts as %j', (key, code, meant) => {
  expect(keyOf(new KeyboardEvent('keydown', { key, code }))).toBe(meant);
});
