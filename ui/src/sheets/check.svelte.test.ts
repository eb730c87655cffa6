// @vitest-environment happy-dom
import { answer, calls } from '$lib/program';
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import type { UiState } from '$lib/types';
import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import CheckSheet from './CheckSheet.svelte';

const netflix = sample({ id: 1, service: 'Netflix', price_minor: 1499, ends_on: '2027-02-03' });
const asked = { ...netflix, id: 2, status: 'detected' as const, price_minor: 1699, subject: 'An update to your price' };
const figma = sample({ id: 3, kind: 'trial', service: 'Figma', status: 'detected', ends_on: null, price_minor: null });

const box = (service: string) =>
  [...document.querySelectorAll('li')]
    .find((row) => row.querySelector('b')?.textContent === service)!
    .querySelector<HTMLInputElement>('input[type="checkbox"]')!;

test('a question says what it would change and why, and the sheet’s answers can be taken back whole', async () => {
  pageStore.program.take({
    today: '2026-12-19',
    trials: [netflix, asked, figma],
    refused: [],
    settings: { subscriptions: true, currency: 'EUR' },
    questions: [{ id: 2, about: 1, change: 'price', doubt: 'unproven' }],
  } as unknown as UiState);
  pageStore.place.open({ kind: 'check' });
  show(CheckSheet, {});

  const lines = [...document.querySelectorAll('li')].map((row) =>
    [...row.querySelectorAll('small')].map((line) => line.textContent),
  );
  expect(lines).toEqual([
    ['Trial, price not known, no end date found'],
    [
      'Subscription, price €14.99/mo → €16.99/mo',
      'Asked because your mail server didn’t confirm that Netflix sent the email.',
      'Gmail: “An update to your price”',
    ],
  ]);

  box('Netflix').click();
  flushSync();
  const submit = document.querySelector<HTMLButtonElement>('.btn.accent')!;
  expect(submit.textContent).toBe('Make the change');
  submit.click();
  flushSync();
  expect(calls.at(-1)).toMatchObject({
    command: 'settle',
    args: {
      answers: [
        { id: 3, mine: false, ends_on: null },
        { id: 2, mine: true, ends_on: null },
      ],
    },
  });

  await answer(calls.at(-1)!, 7);
  expect(pageStore.place.sheet).toBeNull();
  // The question has gone: what it changed is the record that it asked about.
  expect(pageStore.place.selected).toBe(1);
  expect(pageStore.toasts.toast?.text).toBe('1 change made. 1 find won’t be asked about again.');
  pageStore.toasts.undo();
  expect(calls.at(-1)).toMatchObject({ command: 'unsettle', args: { number: 7 } });
});
