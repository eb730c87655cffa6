/** What the island asks, and what each answer does. */

import { addDays, dayNumber, weekdayDate, weekdayName } from '$lib/days';
import { currencyOf, moneyList, pricePerPeriod, priceText, sumByCurrency } from '$lib/money';
import { isActive, isDated, pageStore } from '$lib/store.svelte';
import type { IslandPayload, Offer, TrialView, UiState } from '$lib/types';
import { offerText, plural } from '$lib/words';

/** "asked" follows the opening of a page; "sure" comes before a find is dismissed. */
export type Mode = 'ask' | 'asked' | 'sure';

/** Where an answer leads: to a last word, to another question, or to nothing more. */
export type Next = { say: string } | Mode | 'close';

export interface Question {
  queue: keyof IslandPayload;
  heading: string;
  text: string;
  /** By their labels; the first is the main one. */
  answers: Record<string, () => Next | Promise<Next>>;
  /** Only a reminder has one: its days left, and their share of the whole trial. */
  countdown?: { name: string; days: number; share: number };
}

type Wording = Pick<Question, 'heading' | 'text' | 'answers'>;

/** Reminders come before finds, and finds before offers. None when all were answered elsewhere. */
export function questionFor(queues: IslandPayload, state: UiState, mode: Mode): Question | undefined {
  const queued = (ids: number[]) => state.trials.filter((trial) => ids.includes(trial.id) && isActive(trial));

  if (queues.due.length === 1 && queues.due[0] === 0) return preview(state);
  const due = queued(queues.due).filter(({ ends_on }) => ends_on);
  if (due.length > 0) return reminder(due, mode);

  // Day texts sort as the days do; those without one go last.
  const endOf = ({ ends_on }: TrialView) => ends_on ?? '9999-99-99';
  const found = queued(queues.found).sort((a, b) => (endOf(a) < endOf(b) ? -1 : endOf(a) > endOf(b) ? 1 : 0));
  if (found.length > 0)
    return { queue: 'found', ...(found.length > 1 ? severalFound(found) : oneFound(found[0], mode)) };

  const offers = state.offers.filter(({ id }) => queues.offers.includes(id));
  if (offers.length > 0)
    return { queue: 'offers', ...(offers.length > 1 ? severalOffers(offers) : oneOffer(offers[0], mode)) };
}

const close = (): Next => 'close';
const after = (call: Promise<unknown>, next: Next) => call.then(() => next);
const showThem = (tab: string) => ({ 'Show them': () => after(pageStore.island.openMain(tab), 'close'), Close: close });
const firstThree = (entries: { service: string }[]) =>
  entries
    .slice(0, 3)
    .map(({ service }) => service)
    .join(', ');

function when({ days_left, ends_on }: TrialView) {
  const days = days_left ?? 0;
  if (days <= 1) return days === 1 ? 'tomorrow' : 'today';
  return `on ${days < 7 ? weekdayName(ends_on!) : weekdayDate(ends_on)}`;
}

function reminder(due: TrialView[], mode: Mode): Question {
  const [{ service, started_on, ends_on, days_left }] = due;
  const days = days_left ?? 0;
  const length = Math.max(days, 1, started_on && ends_on ? dayNumber(ends_on) - dayNumber(started_on) : 14);
  return {
    queue: 'due',
    countdown: { name: due.length > 1 ? plural(due.length, 'trial') : service, days, share: days / length },
    ...(due.length > 1 ? severalDue(due) : mode === 'asked' ? didYouCancel(due[0]) : oneDue(due[0])),
  };
}

function severalDue(due: TrialView[]): Wording {
  const prices = due.flatMap((trial) =>
    trial.price_minor === null ? [] : { minor: trial.price_minor, currency: currencyOf(trial) },
  );
  // With no price known, a sum would say that they cost nothing.
  const total = prices.length > 0 ? `${moneyList(sumByCurrency(prices), 'EUR')} in all. ` : '';
  return {
    heading: `${plural(due.length, 'trial')} charge soon`,
    text: `${total}${due[0].service} is first, ${when(due[0])}.`,
    answers: showThem('timeline'),
  };
}

function oneDue(trial: TrialView): Wording {
  const { id, service } = trial;
  const price = priceText(trial);
  return {
    heading: `${service} ${price ? `takes ${price}` : 'ends'} ${when(trial)}`,
    text: (trial.days_left ?? 0) > 0 ? 'Cancel now, use it until then.' : 'Cancel right away if you don’t want to pay.',
    answers: {
      [`Cancel ${service}`]: () => after(pageStore.island.openCancel(id), 'asked'),
      Later: async () => {
        const { day, time } = await pageStore.island.snooze(id);
        return { say: `Asking again ${day} at ${time}.` };
      },
      Keep: () => after(pageStore.island.setStatus(id, 'kept'), { say: `Keeping ${service}. No more reminders.` }),
    },
  };
}

function didYouCancel(trial: TrialView): Wording {
  const price = priceText(trial);
  const say = `${price && `${price} saved. `}${trial.service} is cancelled.`;
  return {
    heading: `Did you cancel ${trial.service}?`,
    text: 'Reminders go on until you say so.',
    answers: {
      'Yes, cancelled': () => after(pageStore.island.setStatus(trial.id, 'cancelled'), { say }),
      'Not yet': close,
    },
  };
}

function preview({ today }: UiState): Question {
  const sample = {
    service: 'Notion',
    price_minor: 1000,
    currency: 'EUR',
    started_on: addDays(today, -12),
    ends_on: addDays(today, 2),
    days_left: 2,
  };
  return {
    ...reminder([sample as TrialView], 'ask'),
    answers: {
      'Cancel Notion': () => ({ say: 'This opens the page where you cancel.' }),
      Later: () => ({ say: 'This asks again tomorrow.' }),
      Keep: () => ({ say: 'This stops its reminders.' }),
    },
  };
}

function severalFound(found: TrialView[]): Wording {
  const [first] = found;
  const kinds = found.every(({ kind }) => kind === first.kind) ? `${first.kind}s` : 'trials and subscriptions';
  const more = found.length > 3 ? `, ${found.length - 3} more` : '';
  const soonest = isDated(first) ? ` ${first.service} charges first, ${when(first)}.` : '';
  return {
    heading: `${found.length} new ${kinds} found`,
    text: `${firstThree(found)}${more}.${soonest}`,
    answers: showThem('list'),
  };
}

function priceSentence(trial: TrialView) {
  const price = trial.price_minor !== null && pricePerPeriod(trial);
  const renews = trial.kind === 'subscription';
  if (!trial.ends_on || (renews && (trial.days_left ?? -1) < 0)) return price ? `It costs ${price}. ` : '';
  return `It ${price ? `charges ${price}` : renews ? 'renews' : 'ends'} ${when(trial)}. `;
}

function oneFound(trial: TrialView, mode: Mode): Wording {
  const { id, service, kind } = trial;
  if (mode === 'sure')
    return {
      heading: `Are you sure ${service} isn’t a ${kind}?`,
      text: 'If it is, nothing will warn you before it charges.',
      answers: {
        [`Not a ${kind}`]: () =>
          after(pageStore.island.setStatus(id, 'dismissed'), { say: `${service} is off your list.` }),
        'Go back': () => 'ask',
      },
    };
  return {
    heading: `New ${kind}: ${service}`,
    text: `${priceSentence(trial)}Found in ${trial.source}.`,
    answers: {
      'Show it': () => after(pageStore.island.openMain(`trial/${id}`), 'close'),
      [`Not a ${kind}`]: () => 'sure',
      Close: close,
    },
  };
}

function severalOffers(offers: Offer[]): Wording {
  const more = offers.length > 3 ? ` and ${offers.length - 3} more` : '';
  return {
    heading: `${offers.length} new trials to try`,
    text: `${firstThree(offers)}${more}.`,
    answers: showThem('list'),
  };
}

function oneOffer(offer: Offer, mode: Mode): Wording {
  const { id, service } = offer;
  if (mode === 'asked')
    return {
      heading: `Did you start ${service}?`,
      text: 'Then Keldora reminds you before it charges.',
      answers: {
        'Yes, remind me': () =>
          after(pageStore.island.offerStarted(id), { say: `${service} is on your list. We’ll remind you.` }),
        No: close,
      },
    };
  return {
    heading: `New trial to try: ${service}`,
    text: `${offerText(offer)}. Start it, and Keldora remembers when to cancel.`,
    answers: { 'See the offer': () => after(pageStore.island.offerOpen(id), 'asked'), 'Not now': close },
  };
}
