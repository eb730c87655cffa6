// @vitest-environment happy-dom
import { answer, calls } from '$lib/program';
import { sample } from '$lib/sample';
import { pageStore } from '$lib/store.svelte';
import type { UiState } from '$lib/types';
import { afterEach, expect, test } from 'vitest';
import { fieldsOf, keepSheetOnQuit, keepsDraft, reopenKeptSheet } from './keptSheet';
import { formOf } from './trialForm';

const fresh = formOf(null, '2026-12-19', 'EUR');
const figma = sample({ id: 7, kind: 'trial', service: 'Figma' });

afterEach(() => {
  pageStore.place.closeSheet();
  calls.length = 0;
});

test('as Keldora quits, the open sheet’s draft is handed over after the field being typed in has let go of it', async () => {
  const stop = keepSheetOnQuit();
  const form = { ...fresh };
  const field = document.body.appendChild(document.createElement('input'));
  field.addEventListener('blur', () => (form.service = 'Linear'));
  field.focus();
  const forget = keepsDraft(() => ({ kind: 'trial', trial: null, form: { ...form } }));

  const finished = window.__KELDORA_FINISH__!();
  expect(calls.map(({ command, args }) => [command, args])).toEqual([
    ['keep_sheet', { sheet: { kind: 'trial', trial: null, form: { ...fresh, service: 'Linear' } } }],
  ]);
  await answer(calls[0]);
  await finished;

  // Once the sheet has closed, there is none to keep.
  forget();
  const again = window.__KELDORA_FINISH__!();
  expect(calls[1]).toMatchObject({ command: 'keep_sheet', args: { sheet: null } });
  await answer(calls[1]);
  await again;
  stop();
});

test.each([
  ['a new entry', null, { kind: 'trial', trial: null }],
  ['an entry still there', 7, { kind: 'trial', trial: figma }],
  ['an entry gone since', 8, null],
])('the sheet kept for %s comes back at the next start with its fields', async (_, trial, opened) => {
  pageStore.program.take({ today: '2026-12-19', trials: [figma], refused: [], settings: {} } as unknown as UiState);
  const reopening = reopenKeptSheet();
  expect(calls.at(-1)?.command).toBe('take_sheet');
  const form = { ...fresh, service: 'Linear' };
  await answer(calls.at(-1)!, { kind: 'trial', trial, form });
  await reopening;
  expect(pageStore.place.sheet).toEqual(opened && { ...opened, kept: form });
});

test('of a kept form, only the fields that a form has, each of its type, are taken', () => {
  const kept = { service: 'Linear', price: 12, warn_days: 5, extra: 'x', notes: null };
  expect(fieldsOf(kept, fresh)).toEqual({ service: 'Linear', warn_days: 5 });
  expect(fieldsOf({ warn_days: null }, fresh)).toEqual({ warn_days: null });
  expect(fieldsOf('Linear', fresh)).toEqual({});
});
