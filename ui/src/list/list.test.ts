import { sample } from '$lib/sample';
import { expect, test } from 'vitest';
import { sorted } from './sorting';
import { chargesWithin, overlaps } from './spending';

test.each([
  [['Spotify Premium', 'Apple Music One'], ['music: Apple Music One, Spotify Premium']],
  [['Spotify', 'Spotify Family'], []],
  [['Netflix', 'Maxwell', 'Boxé', 'Dropbox'], []],
  [
    ['ChatGPT Plus', 'max', 'Claude', 'Disney+'],
    ['films and series: Disney+, max', 'AI chat: ChatGPT Plus, Claude'],
  ],
])('%j overlap as %j', (services, keys) =>
  expect(overlaps(services.map((service) => sample({ service }))).map(({ key }) => key)).toEqual(keys),
);

test('only what is being paid for overlaps', () => {
  const others = [sample({ service: 'Deezer', price_minor: null }), sample({ service: 'Tidal', status: 'cancelled' })];
  expect(overlaps([sample({ service: 'Spotify' }), ...others])).toEqual([]);
});

test('a weekly subscription charges several times in 30 days', () => {
  const entries = [
    sample({ billing_period: 'weekly', ends_on: '2026-12-19', price_minor: 500 }),
    sample({ ends_on: '2027-01-19' }),
  ];
  expect(chargesWithin(entries, '2026-12-19', 30)).toEqual({ count: 5, total: [{ minor: 2500, currency: 'EUR' }] });
});

test('prices sort by what they cost a month, and unknown ones last either way', () => {
  const entries = [
    sample({ id: 1, price_minor: null }),
    sample({ id: 2, price_minor: 6000, billing_period: 'yearly' }),
    sample({ id: 3 }),
  ];
  const ids = (direction: 1 | -1) => sorted(entries, { column: 'price_minor', direction }).map(({ id }) => id);
  expect([ids(1), ids(-1)]).toEqual([
    [2, 3, 1],
    [3, 2, 1],
  ]);
});
