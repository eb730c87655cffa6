import { sample } from '$lib/sample';
import type { Alert } from '$lib/types';
import { expect, test } from 'vitest';
import { changeFacts, checkFacts } from './checkFacts';
import { cleanBody } from './emailText';
import { preferredLanguage, refundLetter } from './refundLetter';

const chargedOn = (on: string): Alert[] => [{ trial: 1, on, what: { charged: { cancelled_on: '2026-12-30' } } }];

test.each([
  [
    'en',
    {},
    chargedOn('2027-01-02'),
    'I cancelled Figma on Wednesday 30 December, but I was charged €9.99 on Saturday 2 January.',
  ],
  [
    'en',
    { price_minor: null },
    chargedOn('2026-12-30'),
    'I cancelled Figma on Wednesday 30 December, but I was charged.',
  ],
  [
    'de',
    { kind: 'trial', status: 'converted', price_minor: null },
    [],
    'mir wurde am 31. Dezember 2026 Geld für Figma abgebucht.',
  ],
  [
    'fr',
    { status: 'cancelled', closed_on: '2026-12-01', started_on: '2026-12-05' },
    [],
    'J’ai résilié Figma le 1 décembre 2026, mais un paiement de 9,99\u00a0€ a été prélevé le 5 décembre 2026.',
  ],
] as const)('a refund letter in %s about %j', (language, changes, alerts, sentence) =>
  expect(refundLetter(sample(changes), [...alerts], language)).toContain(`\n\n${sentence}`),
);

test('the letter is in the first language of the user’s that it knows', () =>
  expect([['it', 'pt-BR', 'en-US'], ['C']].map(preferredLanguage)).toEqual(['pt', 'en']));

test.each([
  ['[ Cancel here ](https://example.com/c) ![](https://www.example.com/a.png)', 'Cancel here (example.com)'],
  [`https://example.com/${'x'.repeat(28)} https://example.com/x`, '(example.com) https://example.com/x'],
  ['**Hi** \u200c\u00a0\n\n \n\nthere\t', 'Hi\n\nthere'],
])('the body %j reads %j', (body, clean) => expect(cleanBody(body)).toBe(clean));

test.each([
  [{ ends_on: null, price_minor: null }, 'Subscription, price not known, next payment not known'],
  [{ kind: 'trial', ends_on: '2028-01-03' }, 'Trial, €9.99/mo, converts Mon 3 Jan 2028'],
  [{ kind: 'trial', status: 'detected', closed_on: '2026-12-17' }, 'Trial, says it was cancelled on Thu 17 Dec'],
  [{ status: 'detected', closed_on: '2026-12-17' }, 'Subscription, says it was cancelled on Thu 17 Dec'],
])('a find with %j is told of as %j', (changes, facts) =>
  expect(checkFacts(sample(changes), '2026-12-19')).toBe(facts),
);

test.each([
  ['price', {}, { price_minor: 1299, billing_period: 'yearly' }, 'Subscription, price €9.99/mo → €12.99/yr'],
  ['renewal', {}, { ends_on: '2027-01-31' }, 'Subscription, next payment Thu 31 Dec → Sun 31 Jan'],
  [
    'renewal',
    { ends_on: null },
    { ends_on: '2027-01-31', price_minor: 1099 },
    'Subscription, next payment not known → Sun 31 Jan, price €9.99/mo → €10.99/mo',
  ],
  ['end', { kind: 'trial' }, { kind: 'trial', ends_on: '2027-01-07' }, 'Trial, ends Thu 31 Dec → Thu 7 Jan'],
  ['close', {}, { closed_on: '2026-12-17' }, 'Subscription, says it was cancelled on Thu 17 Dec'],
  [
    'reopen',
    { status: 'cancelled' },
    { ends_on: '2027-01-15' },
    'Subscription, says it runs again, next payment Fri 15 Jan',
  ],
] as const)('a question about its %s, of %j claiming %j, is told of as %j', (change, about, claimed, facts) =>
  expect(changeFacts({ id: 2, about: 1, change, doubt: null }, sample(claimed), sample(about), '2026-12-19')).toBe(
    facts,
  ),
);
