import { expect, test } from 'vitest';
import { statusNotice } from './notice';
import { sample } from './sample';
import type { SourceView, UiState } from './types';

const inbox = (state: SourceView['state'], error: string | null = null): SourceView => ({
  id: 1,
  kind: 'imap',
  name: 'Work',
  detail: 'me@example.com',
  state,
  error,
});

const calm = {
  today: '2026-12-19',
  trials: [sample({ kind: 'trial' })],
  alerts: [],
  sources: [],
  notifications: 'allowed',
  reminders_failed: false,
  saving_trouble: null,
  settings: { island: false },
} as unknown as UiState;

test.each([
  [{}, undefined],
  [
    {
      alerts: [{ trial: 1, on: '2027-01-02', what: { charged: { cancelled_on: '2026-12-30' } } }],
      notifications: 'denied',
    },
    ['Figma charged you €9.99 on 2 Jan, after you cancelled on 30 Dec.', 'Ask for a refund'],
  ],
  [{ alerts: [{ trial: 9, on: '2027-01-02', what: { charged: { cancelled_on: '2026-12-30' } } }] }, undefined],
  [
    { notifications: 'denied' },
    ['The system is blocking Keldora’s notifications, so reminders can’t reach you.', 'Allow them'],
  ],
  [
    { notifications: 'unasked', settings: { island: true } },
    ['Keldora may not send notifications yet, so reminders only come while Keldora is open.', 'Allow them'],
  ],
  [{ notifications: 'unasked', trials: [sample({ status: 'kept' })] }, undefined],
  [{ reminders_failed: true }, ['The system didn’t accept the latest reminders. Keldora keeps trying.', undefined]],
  [
    { saving_trouble: 'The disk is full.', notifications: 'denied', sources: [inbox('error')] },
    ['The disk is full.', undefined],
  ],
  [
    {
      saving_trouble: 'The disk is full.',
      alerts: [{ trial: 1, on: '2027-01-02', what: { charged: { cancelled_on: '2026-12-30' } } }],
    },
    ['Figma charged you €9.99 on 2 Jan, after you cancelled on 30 Dec.', 'Ask for a refund'],
  ],
  [{ sources: [inbox('error')] }, ['Work isn’t being watched.', 'Show it']],
  [{ sources: [inbox('needs_access', 'Sign in again.')] }, ['Work isn’t being watched. Sign in again.', 'Connect it']],
  [
    { sources: [inbox('error'), inbox('needs_access'), inbox('connected')] },
    ['2 inboxes aren’t being watched, so new trials in them would be missed.', 'Show them'],
  ],
] as const)('with %j the notice is %j', (changes, expected) => {
  const notice = statusNotice({ ...calm, ...changes } as UiState);
  expect(notice && [notice.text, notice.action?.label]).toEqual(expected);
});
