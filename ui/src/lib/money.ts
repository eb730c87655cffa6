import type { BillingPeriod, Money, Priced, TrialView } from './types';

const wholeCurrencies = ['JPY', 'KRW', 'CLP', 'VND', 'ISK', 'HUF'];
const symbols = new Map(
  Object.entries({ EUR: '€', USD: '$', GBP: '£', JPY: '¥', BRL: 'R$', INR: '₹', CAD: 'CA$', AUD: 'A$' }),
);
const periodSuffix: Record<BillingPeriod, string> = {
  weekly: '/wk',
  monthly: '/mo',
  quarterly: '/qtr',
  yearly: '/yr',
  once: '',
};
const yearlyFactor: Record<BillingPeriod, number> = { weekly: 52, monthly: 12, quarterly: 4, yearly: 1, once: 0 };

const decimals = (currency: string) => (wholeCurrencies.includes(currency) ? 0 : 2);
export const inMajorUnits = (minor: number, currency: string) => minor / 10 ** decimals(currency);
export const currencyOf = (entry: Priced) => entry.currency ?? 'EUR';

/** €15, €14.99, CHF 5.50 */
export function money(minor: number, currency: string, alwaysFraction = false) {
  const amount = inMajorUnits(Math.abs(minor), currency);
  const digits = alwaysFraction || !Number.isInteger(amount) ? decimals(currency) : 0;
  return `${minor < 0 ? '-' : ''}${symbols.get(currency) ?? `${currency} `}${amount.toFixed(digits)}`;
}

/** €12.00 + $5.00 */
export const moneyList = (list: Money[], fallbackCurrency: string) =>
  list.map(({ minor, currency }) => money(minor, currency, true)).join(' + ') || money(0, fallbackCurrency, true);

export const priceText = (entry: Priced) =>
  entry.price_minor === null ? '' : money(entry.price_minor, currencyOf(entry));

/** €9.99/mo */
export const pricePerPeriod = (trial: TrialView) =>
  trial.price_minor === null ? '–' : priceText(trial) + periodSuffix[trial.billing_period];

/** In minor units, not rounded. */
export const perMonth = ({ price_minor, billing_period }: TrialView) =>
  price_minor === null || billing_period === 'once' ? null : (price_minor * yearlyFactor[billing_period]) / 12;

export function perMonthText(trial: TrialView) {
  const amount = perMonth(trial);
  return amount === null ? null : money(Math.round(amount), currencyOf(trial));
}

/** One sum for each currency, in the order in which they first occur. */
export function sumByCurrency(amounts: Money[]): Money[] {
  const sums = new Map<string, number>();
  for (const { minor, currency } of amounts) sums.set(currency, (sums.get(currency) ?? 0) + minor);
  return [...sums].map(([currency, minor]) => ({ minor: Math.round(minor), currency }));
}

/** Reads a typed price, in which a point and a comma may each mark decimals or thousands. */
export function parsePrice(typed: string, currency: string): number | null {
  // The point in "Rs. 99" belongs to the letters.
  const text = typed.replace(/[\p{L}\p{M}]\./gu, '').replace(/[^\d.,]/g, '');
  const [, whole, fraction] = /^(.*)[.,](\d{0,2})$/.exec(text) ?? [text, text, ''];
  if ((!whole && !fraction) || !/^\d*$|^\d{1,3}([.,])\d{3}(\1\d{3})*$/.test(whole)) return null;
  return Math.round(Number(`0${whole.replace(/\D/g, '')}.${fraction}0`) * 10 ** decimals(currency));
}
