/** Days in English. All arithmetic is on UTC day numbers, so no zone or daylight saving can shift a day. */

import type { Day } from './types';

const msPerDay = 86_400_000;
const months = 'January February March April May June July August September October November December'.split(' ');
const weekdays = 'Sunday Monday Tuesday Wednesday Thursday Friday Saturday'.split(' ');

export const dayNumber = (day: Day) => Math.round(Date.parse(`${day}T00:00:00Z`) / msPerDay);
export const dayText = (number: number): Day => new Date(number * msPerDay).toISOString().slice(0, 10);
export const addDays = (day: Day, count: number) => dayText(dayNumber(day) + count);

/** Month 0 is January, and weekday 0 is Sunday. */
export function dayParts(number: number) {
  const date = new Date(number * msPerDay);
  return { day: date.getUTCDate(), month: date.getUTCMonth(), year: date.getUTCFullYear(), weekday: date.getUTCDay() };
}

export const mondayOf = (number: number) => number - ((dayParts(number).weekday + 6) % 7);

/** The first day of the month that lies `ahead` months after this day's. */
export function monthStart(number: number, ahead = 0) {
  const { year, month } = dayParts(number);
  return Date.UTC(year, month + ahead) / msPerDay;
}

export const monthName = (day: Day) => months[dayParts(dayNumber(day)).month];
export const weekdayName = (day: Day) => weekdays[dayParts(dayNumber(day)).weekday];

/** March 2027 */
export const monthYear = (number: number) => `${monthName(dayText(number))} ${dayParts(number).year}`;

/** 12 Jan, with its year when it is far from `today`. */
export function shortDate(day: Day | null, today?: Day) {
  if (!day) return '–';
  const parts = dayParts(dayNumber(day));
  const far = today && Math.abs(dayNumber(day) - dayNumber(today)) > 300;
  return `${parts.day} ${monthName(day).slice(0, 3)}${far ? ` ${parts.year}` : ''}`;
}

/** Mon 12 Jan */
export const weekdayDate = (day: Day | null, today?: Day) =>
  day ? `${weekdayName(day).slice(0, 3)} ${shortDate(day, today)}` : 'No end date';

/** Monday 12 January */
export const longDate = (day: Day) => `${weekdayName(day)} ${dayParts(dayNumber(day)).day} ${monthName(day)}`;

/** 3 – 16 Jan, or 28 Dec – 10 Jan 2028 */
export function dayRange(first: number, last: number, today: number) {
  const [from, to] = [dayParts(first), dayParts(last)];
  const start = from.month === to.month ? from.day : shortDate(dayText(first));
  return `${start} – ${shortDate(dayText(last))}${to.year === dayParts(today).year ? '' : ` ${to.year}`}`;
}
