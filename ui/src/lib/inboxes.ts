import type { SourceKind } from './types';

/** The kinds of inbox, in the order in which they are offered. */
export const inboxNames: Record<SourceKind, string> = {
  apple_mail: 'Apple Mail',
  spark: 'Spark',
  thunderbird: 'Thunderbird',
  gmail: 'Gmail',
  outlook: 'Outlook',
  imap: 'Another inbox',
};

export const onlineKinds: SourceKind[] = ['gmail', 'outlook', 'imap'];

/** A mail app is offered only where it has been found. */
export function offeredKinds(found: readonly SourceKind[]): SourceKind[] {
  return (Object.keys(inboxNames) as SourceKind[]).filter((kind) => found.includes(kind) || onlineKinds.includes(kind));
}
