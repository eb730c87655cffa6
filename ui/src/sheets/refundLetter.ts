import { longDate } from '$lib/days';
import { currencyOf, inMajorUnits, priceText } from '$lib/money';
import type { Alert, Day, TrialView } from '$lib/types';

/** Already in the letter's language. What is not known is empty. */
interface Facts {
  what: string;
  cost: string;
  paid: string;
  cancelled: string;
}

interface Wording {
  name: string;
  locale: string;
  /** The subject, the greeting, what happened, what is asked, and the closing. */
  letter(facts: Facts): string[];
}

/** A value with the word that leads to it, or nothing at all. */
const part = (word: string, value: string) => value && `${word && ' '}${word} ${value}`;

export const languages = {
  en: {
    name: 'English',
    locale: 'en-GB',
    letter: ({ what, cost, paid, cancelled }) => [
      `Refund request: ${what}`,
      'Hello,',
      ...(cancelled
        ? [
            `I cancelled ${what} on ${cancelled}, but I was charged${part('', cost)}${part('on', paid)}.`,
            'Please refund this payment, and confirm that the subscription is cancelled and that I won’t be charged again.',
          ]
        : [
            `I was charged${part('', cost)}${part('on', paid)} for ${what}. I didn’t mean to continue and would like to stop.`,
            'Please cancel the subscription, confirm that I won’t be charged again, and refund this payment if you can.',
          ]),
      'Thank you,',
    ],
  },
  de: {
    name: 'Deutsch',
    locale: 'de-DE',
    letter: ({ what, cost, paid, cancelled }) => [
      `Bitte um Rückerstattung: ${what}`,
      'Guten Tag,',
      ...(cancelled
        ? [
            `ich habe ${what} am ${cancelled} gekündigt. Trotzdem wurde mir${part('am', paid)} ${cost || 'Geld'} abgebucht.`,
            'Bitte erstatten Sie mir diese Zahlung und bestätigen Sie, dass das Abo gekündigt ist und nichts mehr abgebucht wird.',
          ]
        : [
            `mir wurde${part('am', paid)} ${cost || 'Geld'} für ${what} abgebucht. Ich wollte das Abo nicht fortsetzen und möchte es beenden.`,
            'Bitte kündigen Sie das Abo, bestätigen Sie, dass nichts mehr abgebucht wird, und erstatten Sie mir die Zahlung, wenn möglich.',
          ]),
      'Vielen Dank',
    ],
  },
  es: {
    name: 'Español',
    locale: 'es-ES',
    letter: ({ what, cost, paid, cancelled }) => [
      `Solicitud de reembolso: ${what}`,
      'Hola:',
      ...(cancelled
        ? [
            `Cancelé ${what} el ${cancelled}, pero me han cobrado${part('', cost)}${part('el', paid)}.`,
            'Les pido que me devuelvan este pago y que me confirmen que la suscripción está cancelada y que no habrá más cobros.',
          ]
        : [
            `Me han cobrado${part('', cost)}${part('el', paid)} por ${what}. No quería continuar y me gustaría darme de baja.`,
            'Les pido que cancelen la suscripción, que me confirmen que no habrá más cobros y, si es posible, que me devuelvan este pago.',
          ]),
      'Gracias,',
    ],
  },
  fr: {
    name: 'Français',
    locale: 'fr-FR',
    letter: ({ what, cost, paid, cancelled }) => [
      `Demande de remboursement : ${what}`,
      'Bonjour,',
      ...(cancelled
        ? [
            `J’ai résilié ${what} le ${cancelled}, mais un paiement${part('de', cost)} a été prélevé${part('le', paid)}.`,
            'Merci de me rembourser ce paiement et de me confirmer que l’abonnement est résilié et que je ne serai plus débité.',
          ]
        : [
            `Un paiement${part('de', cost)} a été prélevé${part('le', paid)} pour ${what}. Je ne souhaitais pas continuer et je voudrais arrêter.`,
            'Merci de résilier l’abonnement, de me confirmer qu’il n’y aura plus de prélèvement et, si possible, de me rembourser ce paiement.',
          ]),
      'Cordialement,',
    ],
  },
  pt: {
    name: 'Português',
    locale: 'pt-PT',
    letter: ({ what, cost, paid, cancelled }) => [
      `Pedido de reembolso: ${what}`,
      'Olá,',
      ...(cancelled
        ? [
            `Cancelei ${what} em ${cancelled}, mas cobraram-me${part('', cost)}${part('em', paid)}.`,
            'Peço que me devolvam este pagamento e que confirmem que a subscrição está cancelada e que não haverá mais cobranças.',
          ]
        : [
            `Cobraram-me${part('', cost)}${part('em', paid)} por ${what}. Não queria continuar e gostaria de terminar.`,
            'Peço que cancelem a subscrição, que confirmem que não haverá mais cobranças e, se possível, que me devolvam este pagamento.',
          ]),
      'Com os melhores cumprimentos,',
    ],
  },
} satisfies Record<string, Wording>;

export type Language = keyof typeof languages;

export const preferredLanguage = (wanted: readonly string[]) =>
  (wanted.map((tag) => tag.slice(0, 2)).find((code) => code in languages) ?? 'en') as Language;

function costIn(language: Language, trial: TrialView) {
  if (language === 'en' || trial.price_minor === null) return priceText(trial);
  const currency = currencyOf(trial);
  return inMajorUnits(trial.price_minor, currency).toLocaleString(languages[language].locale, {
    style: 'currency',
    currency,
  });
}

function dayIn(language: Language, day: Day | null) {
  if (!day) return '';
  return language === 'en'
    ? longDate(day)
    : new Date(day).toLocaleDateString(languages[language].locale, { dateStyle: 'long', timeZone: 'UTC' });
}

export function refundLetter(trial: TrialView, alerts: Alert[], language: Language) {
  const alert = alerts.find(({ trial: id, what }) => id === trial.id && what.charged);
  const cancelled = alert?.what.charged?.cancelled_on ?? (trial.status === 'cancelled' ? trial.closed_on : null);
  const charged = alert?.on ?? (trial.kind === 'subscription' ? trial.started_on : trial.ends_on);
  // A payment from before the cancellation is not the one that the letter is about.
  const paid = charged && cancelled && charged <= cancelled ? null : charged;

  return languages[language]
    .letter({
      what: trial.service,
      cost: costIn(language, trial),
      paid: dayIn(language, paid),
      cancelled: dayIn(language, cancelled),
    })
    .join('\n\n');
}
