// @vitest-environment happy-dom
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import type { UiState } from '$lib/types';
import { expect, test } from 'vitest';
import Ready from './Ready.svelte';

test('the last step counts the records, and not the questions about changes to them', () => {
  const netflix = sample({ id: 1, service: 'Netflix', price_minor: 1499 });
  pageStore.program.take({
    today: '2026-12-19',
    trials: [
      netflix,
      { ...netflix, id: 2, status: 'detected', price_minor: 1699 },
      sample({ id: 3, kind: 'trial', service: 'Figma', status: 'detected' }),
    ],
    refused: [],
    sources: [],
    stats: { per_month: [] },
    settings: { subscriptions: true, currency: 'EUR' },
    questions: [{ id: 2, about: 1, change: 'price', doubt: 'unproven' }],
  } as unknown as UiState);
  show(Ready, { finish() {} });

  expect(document.querySelector('h1')?.textContent).toBe('2 charges found already');
  expect(document.body.textContent).toContain('That’s 1 subscription and 1 free trial.');
  expect([...document.querySelectorAll('b.cut')].map((name) => name.textContent)).toEqual(['Netflix', 'Figma']);
});
