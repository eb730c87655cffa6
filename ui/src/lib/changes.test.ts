import { expect, test } from 'vitest';
import { applyChange, type StateChange } from './changes';
import { sample } from './sample';
import type { UiState } from './types';

const state = (trials: UiState['trials'], changes: Partial<UiState> = {}) =>
  ({ today: '2026-12-19', trials, refused: [], settings: { appearance: 'system' }, ...changes }) as UiState;
const change = (entries: Extract<StateChange, { since: number }>['entries'], members: Partial<UiState> = {}) => ({
  version: 2,
  since: 1,
  members,
  entries,
});

const [figma, canva, miro, zoom] = ['Figma', 'Canva', 'Miro', 'Zoom'].map((service, at) =>
  sample({ id: at + 1, service }),
);

test.each([
  [
    'one entry changed',
    { trials: { put: [{ ...canva, notes: 'x' }], gone: [] } },
    [figma, { ...canva, notes: 'x' }, miro],
  ],
  ['one left', { trials: { put: [], gone: [1] } }, [canva, miro]],
  ['one added', { trials: { put: [zoom], gone: [] } }, [figma, canva, miro, zoom]],
  ['reordered with one added', { trials: { put: [zoom], gone: [2], order: [4, 3, 1] } }, [zoom, miro, figma]],
])('a change gives exactly the next state: %s', (_, entries, trials) => {
  const before = state([figma, canva, miro]);
  const after = applyChange(before, change(entries, { today: '2026-12-20' }))!;
  expect(after).toEqual(state(trials, { today: '2026-12-20' }));
  // The entries that it did not name are the old objects, and an untouched list the old list.
  const put = new Set(entries.trials.put.map(({ id }) => id));
  for (const entry of after.trials) if (!put.has(entry.id)) expect(before.trials).toContain(entry);
  expect(after.refused).toBe(before.refused);
});

test('a change that names an entry the page lacks does not apply', () => {
  expect(applyChange(state([figma]), change({ trials: { put: [], gone: [], order: [1, 2] } }))).toBeNull();
});
