// @vitest-environment happy-dom
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import type { UiState } from '$lib/types';
import { expect, test } from 'vitest';
import Timeline from './Timeline.svelte';

// Nothing is ever laid out here, so whatever the timeline draws, it drew without measuring a box.
test('the first render already holds the days and the cards, sized from the window alone', () => {
  const trials = [
    sample({ id: 1, kind: 'trial', service: 'Figma', ends_on: '2026-12-21', days_left: 2 }),
    sample({ id: 2, kind: 'trial', service: 'Notion', ends_on: '2026-12-28', days_left: 9 }),
  ];
  pageStore.program.take({
    today: '2026-12-19',
    trials,
    refused: [],
    settings: { subscriptions: false },
  } as unknown as UiState);
  window.innerWidth = 1384;
  show(Timeline, {});

  const cards = [...document.querySelectorAll<HTMLElement>('.card')];
  expect(cards.map((card) => card.dataset.entry)).toEqual(['1', '2']);
  // 1,038 pixels for 26 days, the window less its frame: the second card's week starts on the 8th day.
  expect(cards.map((card) => card.style.left)).toEqual(['0px', '279px']);
  expect(document.querySelectorAll('.day')).toHaveLength(26);
});
