import { dayNumber, dayText } from '$lib/days';
import { sample } from '$lib/sample';
import { expect, test } from 'vitest';
import { firstDayOf, pageShowing, Strip } from './strip';

const today = dayNumber('2026-12-19');
const strip = new Strip(firstDayOf(0, today), 1000);

test.each([
  ['trial', 0, { kind: 'card', x: 0, width: 230, clipped: false }],
  ['trial', 10, { kind: 'card', lead: 160, x: 320, width: 274 }],
  ['trial', 25, { kind: 'card', x: 770, width: 230, clipped: true }],
  ['trial', 40, { kind: 'ahead', lead: 160 }],
  ['subscription', 40, null],
])('a %s that ends in %i days stands at %j', (kind, days, place) => {
  const placed = strip.place(sample({ kind, started_on: dayText(today), ends_on: dayText(today + days) }));
  expect({ placed }).toMatchObject({ placed: place });
});

test('weeks begin on Monday, and a marker leads to the page of its day', () => {
  expect(strip.weeks(today).map(({ name, width }) => [name, width])).toEqual([
    ['This week', 240],
    ['Next week', 280],
    ['In 2 weeks', 280],
    ['In 3 weeks', 200],
  ]);
  expect(pageShowing(today + 40, today, strip.count)).toBe(2);
});
