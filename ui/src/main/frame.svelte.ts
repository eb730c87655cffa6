import type { Tab } from '$lib/store.svelte';
import { daysShown, firstDayOf } from '../timeline/strip';

export const tabLabels: Record<Tab, string> = { timeline: 'Timeline', list: 'List', settings: 'Settings' };

/**
 * The least room that the frame lays itself out in, where the toolbar and the rows have given way as far as they can.
 * A window with less, on a small screen or with large text, scrolls the frame rather than shrink its text.
 */
export const narrowest = { width: 1024, height: 640 };

/**
 * Whether a page `width` wide puts the side panel under the main pane: where the two don't fit side by side, so that
 * the page never scrolls sideways.
 */
export const stacks = (width: number) => width < narrowest.width;

/**
 * How wide a tab is in a window `width` wide: less the window's padding (12 px a side), the side panel (260 px) and the
 * gap after it (12 px) where they stand side by side, and the main pane's border and padding (25 px a side).
 */
export const tabWidth = (width: number) => (stacks(width) ? width - 74 : width - 346);

/** What the toolbar shares with the tabs. It outlives a change of tab. */
export const frame = $state({
  /** The timeline's distance from today in pages; a fraction after a jump to a chosen day. */
  page: 0,
  /**
   * The timeline's width, as it measures it: the toolbar names the days that it shows, and in a frame drawn ahead,
   * before the timeline itself has been drawn.
   */
  width: tabWidth(innerWidth),
  query: '',
});

/** The days that the timeline shows, `today` being the number of today. */
export const shownRange = (today: number) => ({ from: firstDayOf(frame.page, today), count: daysShown(frame.width) });
