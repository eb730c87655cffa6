/** Where things stand on the timeline. Days are day numbers, and lengths pixels. */

import { dayNumber, dayParts, mondayOf } from '$lib/days';
import { inView } from '$lib/inView';
import type { Dated } from '$lib/types';

export const daysPerPage = 14;
const daysBeforeToday = 4;
const narrowestCard = 230;
/** Where a strip has less than 40px a day (a narrow page at large text), a card still needs a week's usual width. */
const cardIn = (width: number) => (width < daysPerPage * 40 ? 7 * 40 - 6 : narrowestCard);

export const daysShown = (width: number) => Math.max(14, Math.round(width / 40));
export const firstDayOf = (page: number, today: number) => today - daysBeforeToday + Math.round(page * daysPerPage);

/** The first page on which `day` is in view. */
export const pageShowing = (day: number, today: number, count: number) =>
  Math.ceil((day + 1 - firstDayOf(0, today) - count) / daysPerPage);

const timelineRows = { above: 24, pitch: 84 };
export const rowTop = (row: number) => timelineRows.above + timelineRows.pitch * row;

/** The timeline's rows that are drawn: those in view and a few on each side. */
export const rowsInView = (count: number, top: number, height: number) => inView(count, top, height, timelineRows);

export type Place =
  | { kind: 'card'; lead: number; x: number; width: number; clipped: boolean; opacity: number }
  | { kind: 'ahead'; lead: number };

function weekName(away: number) {
  if (Math.abs(away) > 1) return away > 0 ? `In ${away} weeks` : `${-away} weeks ago`;
  return ['Last week', 'This week', 'Next week'][away + 1];
}

/** The strip at one instant. While it moves, `first` is a fraction. */
export class Strip {
  readonly count: number;
  readonly perDay: number;
  readonly moving: boolean;

  constructor(
    readonly first: number,
    readonly width: number,
  ) {
    this.count = daysShown(width);
    this.perDay = width / this.count;
    this.moving = !Number.isInteger(first);
  }

  /** At rest everything stands on whole pixels, so that it is sharp. */
  pixels(days: number) {
    return this.moving ? days * this.perDay : Math.round(days * this.perDay);
  }

  days() {
    return Array.from({ length: this.count + (this.moving ? 1 : 0) }, (_, index) => {
      const number = Math.floor(this.first) + index;
      const { day, weekday } = dayParts(number);
      const x = this.pixels(number - this.first);
      return { number, day, free: weekday % 6 === 0, x, width: this.pixels(number + 1 - this.first) - x };
    });
  }

  weeks(today: number) {
    const bands = [];
    for (let monday = mondayOf(Math.floor(this.first)); monday < this.first + this.count; monday += 7) {
      const x = this.pixels(Math.max(0, monday - this.first));
      const away = (monday - mondayOf(today)) / 7;
      const width = this.pixels(Math.min(this.count, monday + 7 - this.first)) - x;
      bands.push({ monday, x, width, current: away === 0, name: weekName(away) });
    }
    return bands;
  }

  /** A card covers the week up to its end day; a dashed lead reaches back to where the entry began. */
  place({ started_on, ends_on, kind }: Dated): Place | null {
    const end = dayNumber(ends_on) + 1 - this.first;
    if (end <= 0) return null;
    if (end < 1) {
      const x = (end - 1) * this.perDay;
      return {
        kind: 'card',
        lead: x,
        x,
        width: Math.max(cardIn(this.width), this.perDay - 6),
        clipped: false,
        opacity: end,
      };
    }

    const start = Math.max(0, end - 7);
    const began = started_on ? this.pixels(Math.max(0, dayNumber(started_on) - this.first)) : 0;
    if (start >= this.count) return kind === 'trial' ? { kind: 'ahead', lead: Math.min(began, this.width) } : null;

    const clipped = end > this.count;
    const width = Math.max(
      cardIn(this.width),
      clipped ? this.width - this.pixels(start) : this.pixels(end - start) - 6,
    );
    // One wider than its week stands back from the strip's end, so that its price stays in view.
    const x = clipped ? this.width - width : Math.max(0, Math.min(this.pixels(start), this.width - width));
    return { kind: 'card', lead: Math.min(began, x), x, width, clipped, opacity: 1 };
  }

  /**
   * The entries that stand on the strip, one a row. Only the rows in view need their places, so of thousands of
   * entries this keeps the list alone, not a place for each.
   */
  rows(entries: Dated[]) {
    return entries.filter((entry) => this.stands(entry));
  }

  /** Whether `place` gives the entry one, without making it. */
  stands({ ends_on, kind }: Dated) {
    const end = dayNumber(ends_on) + 1 - this.first;
    return end > 0 && (kind === 'trial' || Math.max(0, end - 7) < this.count);
  }
}
