import { expect, test } from 'vitest';
import { keepUnchanged } from './unchanged';

const entry = (id: number, service: string, days_left: number | null = 3) => ({ id, service, days_left });

test('keeps the objects of the entries that did not change, in the new order', () => {
  const before = [entry(1, 'Figma'), entry(2, 'Canva'), entry(3, 'Notion')];
  const next = [entry(3, 'Notion'), entry(1, 'Figma', 2), entry(4, 'Miro'), entry(2, 'Canva')];
  const kept = keepUnchanged(before, next);
  expect(kept).toEqual(next);
  expect(kept[0]).toBe(before[2]);
  expect(kept[1]).toBe(next[1]);
  expect(kept[2]).toBe(next[2]);
  expect(kept[3]).toBe(before[1]);
});

test('gives the old list itself when nothing changed, and a new one when an entry went', () => {
  const before = [entry(1, 'Figma'), entry(2, 'Canva', null)];
  expect(keepUnchanged(before, [entry(1, 'Figma'), entry(2, 'Canva', null)])).toBe(before);
  expect(keepUnchanged(before, [entry(1, 'Figma')])).toEqual([before[0]]);
  // A field that only one of the two has is a change.
  expect(keepUnchanged(before, [{ ...entry(1, 'Figma'), category: 'Design' }, before[1]])[0]).not.toBe(before[0]);
});
