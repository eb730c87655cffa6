// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { inboxNames } from './inboxes';
import type { SourceKind } from './types';

// The program's test reads the same labels, so that an inbox's row and the kinds offered can't drift apart.
import { labels } from '../../../tests/core/source_labels.json';

test('each kind of inbox is offered by the name that its rows and records are given', () => {
  for (const [kind, label] of Object.entries(labels)) expect(inboxNames[kind as SourceKind]).toBe(label);
  const unlabelled = (Object.keys(inboxNames) as SourceKind[]).filter((kind) => !(kind in labels));
  expect(unlabelled).toEqual(['imap']);
});
