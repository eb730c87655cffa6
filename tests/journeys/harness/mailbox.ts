import { utimesSync } from 'node:fs';
import type { Desktop } from './desktop';

export interface Mail {
  from: string;
  subject: string;
  body: string;
  /** Further header lines, as "Authentication-Results: mx.google.com; dkim=pass". */
  headers?: string[];
}

/** Gives the desktop's user a Thunderbird profile whose inbox holds these mails, all of today. Its one identity is the
 * address that they are sent to, so that the mail counts as the user's own; it is a Gmail address, so that Google's
 * verdicts are the ones that count in its Local Folders. */
export function writeThunderbirdInbox(desktop: Desktop, mails: Mail[]): string {
  const message = ({ from, subject, body, headers = [] }: Mail, index: number) =>
    [
      'From - Thu Jan  1 00:00:00 2026',
      ...headers,
      `From: ${from}`,
      'To: alex@gmail.com',
      `Subject: ${subject}`,
      `Date: ${new Date().toUTCString()}`,
      `Message-ID: <${index}@journey.example>`,
      'Content-Type: text/plain; charset=utf-8',
      '',
      body,
      '',
    ].join('\n');
  desktop.write(
    '.thunderbird/a1.default/prefs.js',
    [
      '// Mozilla User Preferences',
      'user_pref("mail.account.account1.identities", "id1");',
      'user_pref("mail.identity.id1.fullName", "Alex");',
      'user_pref("mail.identity.id1.useremail", "alex@gmail.com");',
      '',
    ].join('\n'),
  );
  desktop.write('.thunderbird/a1.default/Mail/Local Folders/Inbox.msf', '');
  const inbox = desktop.write('.thunderbird/a1.default/Mail/Local Folders/Inbox', mails.map(message).join('\n') + '\n');
  // In a file that has just been written, the last mail may still be growing, and is held back.
  utimesSync(inbox, new Date(), new Date(Date.now() - 600_000));
  return inbox;
}
