import { dayNumber, dayText } from '$lib/days';
import { sample } from '$lib/sample';
import { expect, test } from 'vitest';
import { firstDayOf, pageShowing, rowsInView, rowTop, Strip } from './strip';

const today = dayNumber('2026-12-19');
const strip = new Strip(firstDayOf(0, today), 1000);

test.each([
  ['trial', 0, { kind: 'card', x: 0, width: 230, clipped: false }],
  ['trial', 10, { kind: 'card', lead: 160, x: 320, width: 274 }],
  ['trial', 25, { kind: 'card', x: 770, width: 230, clipped: true }],
  ['trial', 40, { kind: 'ahead', lead: 160 }],
  ['subscription', 40, null],
])('a %s that ends in %i days stands at %j', (kind, days, place) => {
  const entry = sample({ kind, started_on: dayText(today), ends_on: dayText(today + days) });
  const placed = strip.place(entry);
  expect({ placed }).toMatchObject({ placed: place });
  // The rows keep only the entries, and place those in view when they are drawn.
  expect(strip.rows([entry])).toEqual(place ? [entry] : []);
});

test('on a strip with less than 40px a day, a card keeps a week’s usual width and its end in view', () => {
  const narrow = new Strip(firstDayOf(0, today), 438);
  const place = (days: number) => narrow.place(sample({ started_on: dayText(today), ends_on: dayText(today + days) }));
  expect(place(0)).toMatchObject({ x: 0, width: 274 });
  expect(place(9)).toMatchObject({ x: 164, width: 274, clipped: false });
  expect(place(12)).toMatchObject({ x: 164, width: 274, clipped: true });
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

test('only the rows in view are drawn, with a few to spare on each side', () => {
  const height = 600;
  expect(rowsInView(10_000, 0, height)).toEqual({ from: 0, to: 11 });
  expect(rowsInView(10_000, rowTop(5_000), height)).toEqual({ from: 4_996, to: 5_012 });
  expect(rowsInView(3, rowTop(50), height)).toEqual({ from: 3, to: 3 });
  // Every row that stands even partly in view is among them, wherever the view is scrolled to.
  for (const top of [0, 1, 59, 83, 84, 12_345, rowTop(400) - 1]) {
    const { from, to } = rowsInView(10_000, top, height);
    for (let row = 0; row < 500; row++)
      if (rowTop(row) + 64 > top && rowTop(row) < top + height) expect([from <= row, row < to]).toEqual([true, true]);
  }
});
