import { join } from 'node:path';
import { expect } from 'vitest';
import { daysFromToday, Keldora, test, until, type Desktop } from './harness';
import { writeThunderbirdInbox, type Mail } from './harness/mailbox';

const database = (desktop: Desktop) => join(desktop.dataFolder, 'keldora.db');
const lastScan = (desktop: Desktop) =>
  desktop.run('sqlite3', '-cmd', '.timeout 9000', database(desktop), 'SELECT last_scan_at FROM sources');

const verdict = (result: string) => `Authentication-Results: mx.google.com; spf=pass; ${result}`;

const spotifyTrial: Mail = {
  from: 'Spotify <no-reply@spotify.com>',
  headers: [verdict('dkim=pass header.d=spotify.com; dmarc=pass header.from=spotify.com')],
  subject: 'Your Premium trial has started',
  body: `Your free trial ends on ${daysFromToday(20)}. After that you will be charged €10.99 per month.`,
};
const strangers: Mail[] = [
  {
    from: '"Netflix" <noreply@mailer.elsewhere.example>',
    subject: 'Your Netflix trial has been cancelled',
    body: 'We have cancelled your trial. You will not be charged.',
  },
  {
    from: 'Spotify <no-reply@spotify.com>',
    headers: [verdict('dkim=fail header.d=spotify.com')],
    subject: 'Your Premium trial has been cancelled',
    body: 'We have cancelled your trial. You will not be charged.',
  },
];
const netflixItself: Mail = {
  from: 'Netflix <info@account.netflix.com>',
  headers: [verdict('dkim=pass header.d=netflix.com; dmarc=pass header.from=netflix.com')],
  subject: 'Your Netflix trial has been cancelled',
  body: 'We have cancelled your trial. You will not be charged.',
};

test('only the service itself switches off a trial, never a name or a forged signature', async ({ desktop }) => {
  writeThunderbirdInbox(desktop, [spotifyTrial]);
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  const netflix = await keldora.addTrial('Netflix', 9);
  const record = async (id: number) => (await keldora.state()).trials.find((trial: any) => trial.id === id);
  const questions = async (service: string) =>
    (await keldora.state()).trials.filter((trial: any) => trial.service === service && trial.status === 'detected');
  const added = Date.now();
  await keldora.main.call('add_source', { kind: 'thunderbird' });
  await until('the first scan', async () => (await lastScan(desktop)) !== '');
  await expect.poll(() => keldora.trial('Spotify')).toMatchObject({ status: 'active', ends_on: daysFromToday(20) });

  /** Adds the mails to the inbox, and waits for the scan that reads them. */
  const receive = async (mails: Mail[]) => {
    const before = await lastScan(desktop);
    writeThunderbirdInbox(desktop, [spotifyTrial, ...mails]);
    await keldora.main.call('scan_now');
    await until('the scan of the new mail', async () => (await lastScan(desktop)) !== before);
  };

  const spotify = (await keldora.trial('Spotify')).id;
  await receive(strangers);
  // What a stranger claims is asked about, once, and changes nothing; what the reader's server found forged is not
  // even asked about. The scan's time is written a moment before the state that the scan made reaches the views.
  await expect.poll(() => questions('Netflix')).toHaveLength(1);
  expect(await record(netflix)).toMatchObject({ status: 'active', ends_on: daysFromToday(9) });
  expect(await record(spotify)).toMatchObject({ status: 'active' });
  expect(await questions('Spotify')).toHaveLength(0);

  // A mail's date has whole seconds, so one dated in the second of the adding can't be told to be newer, and
  // closes nothing.
  await new Promise((done) => setTimeout(done, Math.max(0, Math.floor(added / 1000) * 1000 + 1000 - Date.now())));
  await receive([...strangers, netflixItself]);
  await expect.poll(() => record(netflix)).toMatchObject({ status: 'cancelled' });
  expect(await record(spotify)).toMatchObject({ status: 'active' });
  expect(await questions('Spotify')).toHaveLength(0);
  await keldora.main.shows('Spotify');
});
