import { expect, test } from 'vitest';
import { applyChange, type StateChange } from './changes';
import { sample } from './sample';
import type { UiState } from './types';
// The program's test of what it sends reads the same cases, so that the two ends of "changed" can't drift apart.
import { cases } from '../../../tests/app/state_changes.json';

type Listed = 'trials' | 'refused';
type Change = Extract<StateChange, { since: number }>;

test.each(cases.map((each) => [each.what, each] as const))('a change gives exactly the next state: %s', (_, each) => {
  const before = each.before as unknown as UiState;
  const change = { version: 2, since: 1, ...each.change } as unknown as Change;
  const after = applyChange(before, change);
  expect(after).toEqual(each.after);
  // The entries that it did not name are the old objects, and an untouched list the old list.
  for (const key of ['trials', 'refused'] as Listed[]) {
    const listed = change.entries[key];
    if (!listed) {
      expect(after![key]).toBe(before[key]);
      continue;
    }
    const put = new Set(listed.put.map(({ id }) => id));
    for (const entry of after![key]) if (!put.has(entry.id)) expect(before[key]).toContain(entry);
  }
});

test('a change that names an entry the page lacks does not apply', () => {
  const state = { trials: [sample({ id: 1, service: 'Figma' })], refused: [] } as unknown as UiState;
  expect(
    applyChange(state, {
      version: 2,
      since: 1,
      members: {},
      entries: { trials: { put: [], gone: [], order: [1, 2] } },
    }),
  ).toBeNull();
});

test('changes one after another replace the entries where they stand, and an entry that came moves the places', () => {
  const list = (names: string[]) => names.map((service, index) => sample({ id: index + 1, service }));
  let state = { trials: list(['A', 'B', 'C']), refused: [] } as unknown as UiState;
  const apply = (entries: Change['entries']) => {
    const next = applyChange(state, { version: 2, since: 1, members: {}, entries });
    expect(next).not.toBeNull();
    state = next!;
    return state.trials.map(({ id, service }) => `${id} ${service}`);
  };
  const put = (id: number, service: string) => sample({ id, service });

  expect(apply({ trials: { put: [put(2, 'B2')], gone: [] } })).toEqual(['1 A', '2 B2', '3 C']);
  expect(apply({ trials: { put: [put(3, 'C2'), put(1, 'A2')], gone: [] } })).toEqual(['1 A2', '2 B2', '3 C2']);
  expect(apply({ trials: { put: [put(4, 'D')], gone: [], order: [4, 1, 2, 3] } })).toEqual([
    '4 D',
    '1 A2',
    '2 B2',
    '3 C2',
  ]);
  expect(apply({ trials: { put: [put(3, 'C3')], gone: [] } })).toEqual(['4 D', '1 A2', '2 B2', '3 C3']);
  expect(apply({ trials: { put: [put(5, 'E')], gone: [1] } })).toEqual(['4 D', '2 B2', '3 C3', '5 E']);
  expect(apply({ trials: { put: [put(5, 'E2'), put(4, 'D2')], gone: [] } })).toEqual(['4 D2', '2 B2', '3 C3', '5 E2']);
});
