import { expect, test } from 'vitest';
import { keptSorted, sorted, type Sort } from '../list/sorting';
import { applyChange, type EntriesChange, type StateChange } from './changes';
import { keptRanks } from './kept';
import { sample } from './sample';
import { categoryNames } from './store/lists.svelte';
import type { TrialView, UiState } from './types';

const entry = (id: number, changes: Partial<Record<keyof TrialView, unknown>> = {}) =>
  sample({ id, service: `Service ${id}`, ...changes }) as TrialView;

// Each step is one change to the list before it; whatever a kept list makes of it must be what a whole pass makes.
const steps: [string, EntriesChange<TrialView>][] = [
  ['a price changes where it stands', { put: [entry(2, { price_minor: 500 })], gone: [] }],
  ['a category comes', { put: [entry(3, { category: 'Video' })], gone: [] }],
  [
    'a category changes and another entry gets it too',
    { put: [entry(3, { category: 'Music' }), entry(5, { category: 'Music' })], gone: [] },
  ],
  ['an entry left out by the groups changes', { put: [entry(4, { status: 'detected', service: 'Other' })], gone: [] }],
  ['an entry moves to another group', { put: [entry(1, { status: 'cancelled' })], gone: [] }],
  ['a category goes', { put: [entry(3, { category: undefined })], gone: [] }],
  ['an entry leaves', { put: [], gone: [2] }],
  ['an entry comes', { put: [entry(7, { category: 'Video' })], gone: [] }],
  ['the order moves', { put: [], gone: [], order: [7, 6, 5, 4, 3, 1] }],
  ['an entry is renamed where it stands', { put: [entry(6, { service: 'Another 6', price_minor: 100 })], gone: [] }],
];

const first: TrialView[] = [
  entry(1),
  entry(2, { status: 'detected' }),
  entry(3),
  entry(4, { status: 'detected' }),
  entry(5, { status: 'kept', price_minor: null }),
  entry(6, { kind: 'trial', category: 'Video' }),
];

const rank = (trial: TrialView) => (trial.status === 'detected' ? -1 : trial.status === 'active' ? 0 : 1);
const wholeRanks = (list: TrialView[]) => [0, 1].flatMap((group) => list.filter((trial) => rank(trial) === group));
const sorts: Sort[] = [
  { column: 'price_minor', direction: -1 },
  { column: 'category', direction: 1 },
  { column: 'service', direction: 1 },
];

test('lists kept from one state to the next are what a whole pass makes, after every kind of change', () => {
  let state = { trials: first, refused: [] } as unknown as UiState;
  const [ranked, names] = [keptRanks(rank), categoryNames()];
  const orders = sorts.map(() => keptSorted());
  // The answer for each step feeds the next, as the views' lists do.
  const check = (what: string) => {
    const groups = ranked(state.trials);
    expect({ what, groups }).toEqual({ what, groups: wholeRanks(state.trials) });
    const categories = [...new Set(state.trials.flatMap(({ category }) => category ?? []))].sort();
    expect({ what, names: names(state.trials) }).toEqual({ what, names: categories });
    sorts.forEach((sort, index) =>
      expect({ what, sort, order: orders[index](groups, sort) }).toEqual({ what, sort, order: sorted(groups, sort) }),
    );
  };
  check('the first state');
  for (const [what, trials] of steps) {
    const before = state;
    const change = { version: 2, since: 1, members: {}, entries: { trials } } as Extract<
      StateChange,
      { since: number }
    >;
    state = applyChange(state, change)!;
    const groupsBefore = ranked(before.trials);
    check(what);
    // A change to entries outside every group leaves the groups the same array.
    if (trials.put.every((put) => rank(put) < 0) && !trials.order && trials.gone.length === 0)
      expect(ranked(state.trials)).toBe(groupsBefore);
  }
});
