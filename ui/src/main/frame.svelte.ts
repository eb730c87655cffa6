import type { Tab } from '$lib/store.svelte';

export const tabLabels: Record<Tab, string> = { timeline: 'Timeline', list: 'List', settings: 'Settings' };

/** What the toolbar shares with the tabs. It outlives a change of tab. */
export const frame = $state({
  /** The timeline's distance from today in pages; a fraction after a jump to a chosen day. */
  page: 0,
  /** The days that the timeline shows, as it reports them. */
  range: { from: 0, count: 0 },
  query: '',
});
