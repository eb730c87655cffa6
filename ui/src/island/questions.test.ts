import { sample } from '$lib/sample';
import type { IslandPayload, Offer, TrialView, UiState } from '$lib/types';
import { expect, test, vi } from 'vitest';

// The page's modules reach for the window when they load; outside a page there is none.
vi.hoisted(() => Object.assign(globalThis, { window: globalThis }));
const { questionFor } = await import('./questions');

const trial = (id: number, changes: Partial<Record<keyof TrialView, unknown>> = {}) =>
  sample({ id, kind: 'trial', service: `Trial ${id}`, started_on: '2026-12-01', ...changes });
const offer = (id: number): Offer => ({
  id,
  service: `Offer ${id}`,
  count: 14,
  unit: 'day',
  price_minor: 999,
  currency: 'EUR',
  period: null,
});

// Saturday 19 December 2026, as in the demo.
const state = (trials: TrialView[], offers: Offer[] = []) =>
  ({ today: '2026-12-19', trials, offers }) as unknown as UiState;
const queues = (due: number[], found: number[] = [], offers: number[] = []): IslandPayload => ({ due, found, offers });

test.each([
  [
    'the preview',
    queues([0]),
    state([]),
    ['Notion takes €10 on Monday', 'Cancel now, use it until then.', 'Cancel Notion', 'Later', 'Keep'],
  ],
  [
    'a trial that ends today',
    queues([1]),
    state([trial(1, { days_left: 0, ends_on: '2026-12-19', price_minor: null })]),
    ['Trial 1 ends today', 'Cancel right away if you don’t want to pay.', 'Cancel Trial 1', 'Later', 'Keep'],
  ],
  [
    'two trials due, of which one was answered elsewhere and one has no price',
    queues([1, 2, 3]),
    state([
      trial(1, { days_left: 1, ends_on: '2026-12-20' }),
      trial(2, { price_minor: null }),
      trial(3, { status: 'cancelled' }),
    ]),
    ['2 trials charge soon', '€9.99 in all. Trial 1 is first, tomorrow.', 'Show them', 'Close'],
  ],
  [
    'two trials due, neither with a price',
    queues([1, 2]),
    state([trial(1, { price_minor: null }), trial(2, { price_minor: null })]),
    ['2 trials charge soon', 'Trial 1 is first, on Thu 31 Dec.', 'Show them', 'Close'],
  ],
  [
    'a due trial before the finds',
    queues([1], [2]),
    state([trial(1, { days_left: 9, ends_on: '2026-12-28' }), trial(2)]),
    ['Trial 1 takes €9.99 on Mon 28 Dec', 'Cancel now, use it until then.', 'Cancel Trial 1', 'Later', 'Keep'],
  ],
  [
    'a found subscription that knows neither its price nor its next payment',
    queues([], [1]),
    state([sample({ id: 1, price_minor: null, ends_on: null, days_left: null })]),
    ['New subscription: Figma', 'Found in Gmail.', 'Show it', 'Not a subscription', 'Close'],
  ],
  [
    'a found trial',
    queues([], [1]),
    state([trial(1, { days_left: 3, ends_on: '2026-12-22' })]),
    ['New trial: Trial 1', 'It charges €9.99/mo on Tuesday. Found in Gmail.', 'Show it', 'Not a trial', 'Close'],
  ],
  [
    'four finds, of both kinds',
    queues([], [1, 2, 3, 4]),
    state([
      trial(1, { ends_on: '2027-01-30', days_left: 42 }),
      sample({ id: 2 }),
      trial(3, { ends_on: null }),
      trial(4),
    ]),
    [
      '4 new trials and subscriptions found',
      'Figma, Trial 4, Trial 1, 1 more. Figma charges first, on Thu 31 Dec.',
      'Show them',
      'Close',
    ],
  ],
  [
    'several offers',
    queues([], [], [1, 2, 3, 4]),
    state([], [offer(1), offer(2), offer(3), offer(4)]),
    ['4 new trials to try', 'Offer 1, Offer 2, Offer 3 and 1 more.', 'Show them', 'Close'],
  ],
  [
    'one offer',
    queues([], [], [1]),
    state([], [offer(1)]),
    [
      'New trial to try: Offer 1',
      '14 days free, then €9.99 a month. Start it, and Keldora remembers when to cancel.',
      'See the offer',
      'Not now',
    ],
  ],
] as const)('the island asks about %s', (_, payload, shown, [heading, text, ...answers]) => {
  const question = questionFor(payload, shown, 'ask');
  expect([question?.heading, question?.text, ...Object.keys(question?.answers ?? {})]).toEqual([
    heading,
    text,
    ...answers,
  ]);
});

test('the island asks again after a page was opened, or before a find is dismissed', () => {
  const asked = questionFor(queues([1]), state([trial(1)]), 'asked');
  const sure = questionFor(queues([], [1]), state([trial(1)]), 'sure');
  expect([asked?.heading, asked?.text, sure?.heading, sure?.text]).toEqual([
    'Did you cancel Trial 1?',
    'Reminders go on until you say so.',
    'Are you sure Trial 1 isn’t a trial?',
    'If it is, nothing will warn you before it charges.',
  ]);
});

test('the preview only says what its answers would do', async () => {
  const { answers, countdown } = questionFor(queues([0]), state([]), 'ask')!;
  const said = await Promise.all(Object.values(answers).map((answer) => answer()));
  expect(said).toEqual([
    { say: 'This opens the page where you cancel.' },
    { say: 'This asks again tomorrow.' },
    { say: 'This stops its reminders.' },
  ]);
  expect(countdown).toEqual({ name: 'Notion', days: 2, share: 2 / 14 });
});

test('queues that hold only what is gone ask nothing', () =>
  expect(questionFor(queues([7], [8], [9]), state([trial(8, { status: 'dismissed' })]), 'ask')).toBeUndefined());
