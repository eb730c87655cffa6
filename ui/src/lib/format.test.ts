import { expect, test } from 'vitest';
import { dayNumber, dayRange, shortDate, weekdayDate } from './days';
import { money, moneyList, parsePrice } from './money';
import { sample } from './sample';
import type { Settings } from './types';
import { dueText, isQuiet, lastScanText, statusChangeText, statusLabel } from './words';

test.each([
  ['15', 1500],
  ['€15,99', 1599],
  ['1,234.56', 123456],
  ['1.234,56', 123456],
  ['15.999', 1599900],
  ['1,5', 150],
  ['.5', 50],
  ['12.', 1200],
  ['Rs. 99', 9900],
  ['रु. 99', 9900],
  ['1.2.3', null],
  ['1,234.567,8', null],
  ['abc', null],
  ['.', null],
])('the typed price %s is %s', (typed, minor) => expect(parsePrice(typed, 'EUR')).toBe(minor));

test('amounts show a fraction only where it says something', () => {
  expect([money(1500, 'EUR'), money(-250, 'EUR'), money(1500, 'JPY', true), money(550, 'CHF')]).toEqual([
    '€15',
    '-€2.50',
    '¥1500',
    'CHF 5.50',
  ]);
  expect(moneyList([], 'USD')).toBe('$0.00');
  expect(parsePrice('15.5', 'JPY')).toBe(16);
});

test('a day names its year only when it is far off', () => {
  const today = '2026-12-19';
  expect([shortDate('2027-10-15', today), weekdayDate('2027-10-16', today)]).toEqual(['15 Oct', 'Sat 16 Oct 2027']);
  const range = (first: string) => dayRange(dayNumber(first), dayNumber(first) + 6, dayNumber(today));
  expect([range('2026-12-21'), range('2026-12-28')]).toEqual(['21 – 27 Dec', '28 Dec – 3 Jan 2027']);
});

test.each([
  [-5, 'just now'],
  [59, '59 min ago'],
  [60, '1 h ago'],
  [1440, '1 day ago'],
])('a scan %i minutes back was %s', (minutes, words) =>
  expect(lastScanText('1970-01-01T00:00:00Z', minutes * 60_000)).toBe(`Last scan ${words}`),
);

test.each([
  ['22:00', '08:00', '07:59', true],
  ['22:00', '08:00', '08:00', false],
  ['13:00', '15:00', '23:00', false],
  ['09:00', '09:00', '09:00', false],
])('quiet from %s to %s holds %s: %s', (quiet_from, quiet_to, time, quiet) =>
  expect(isQuiet({ quiet_hours: true, quiet_from, quiet_to } as Settings, time)).toBe(quiet),
);

test('a trial and a subscription are spoken of differently', () => {
  expect([sample({ days_left: 0 }), sample({ kind: 'trial', days_left: 0 })].map(statusLabel)).toEqual([
    'Running',
    'Ends today',
  ]);
  expect(statusChangeText(sample({ price_minor: 12000, billing_period: 'yearly' }), 'cancelled')).toBe(
    'Figma cancelled. That’s €10 a month back.',
  );
});

test.each([
  [[], ''],
  [['Figma'], 'Figma charges'],
  [['Figma', 'Notion'], 'Figma and Notion charge'],
  [['Figma', 'Notion', 'Slack'], 'Figma, Notion and Slack charge'],
])('a calendar day with %j due says %j', (services, text) => expect(dueText(services)).toBe(text));
