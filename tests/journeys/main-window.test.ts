import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { daysFromToday, Keldora, test, type Page } from './harness';
import { writeThunderbirdInbox } from './harness/mailbox';
import { freePort } from './harness/process';

// WebDriver's names for keys.
const backspace = '\uE003';
const enter = '\uE007';

const listed = (page: Page) =>
  page.evaluate(() => [...document.querySelectorAll('.item:not([inert]) .title b')].map((name) => name.textContent));

test('a new user sets up, connects an inbox and confirms what was found', async ({ desktop }) => {
  writeThunderbirdInbox(desktop, [
    {
      from: 'Figma <billing@figma.com>',
      headers: [
        'Authentication-Results: mx.google.com; dkim=pass header.d=figma.com; dmarc=pass header.from=figma.com',
      ],
      subject: 'Your trial has started',
      body: `Your free trial ends on ${daysFromToday(12)}. After that you will be charged $15 per month.`,
    },
    {
      from: 'PayPal <service@paypal.com>',
      subject: 'Receipt for your payment to Spotify AB',
      body: 'You sent a payment of €11.99 EUR to Spotify AB.',
    },
  ]);
  const keldora = await Keldora.start(desktop);
  const page = keldora.main;
  await page.click('Set up Keldora');
  await expect.poll(() => existsSync(join(desktop.home, '.config/autostart'))).toBe(true);

  await page.click('Add');
  await page.replace('dialog [placeholder="imap.example.com"]', '127.0.0.1');
  await page.replace('dialog [type=number]', `${await freePort()}`);
  await page.type('dialog [type=email]', 'alex@example.org');
  await page.type('dialog [type=password]', `secret${enter}`);
  await expect.poll(() => page.text('[role=alert]')).toContain('127.0.0.1');
  expect(await page.evaluate(() => document.querySelector<HTMLInputElement>('[type=password]')!.value)).toBe('');

  await page.click('Back');
  await page.click('Thunderbird');
  await page.shows('Connected. Looking for trials in the last 90 days.');
  await page.click('Ready');
  await page.shows('That’s 1 subscription and 1 free trial.');
  await page.click('Open Keldora');
  await page.shows('Figma becomes $15/mo');

  await page.click('1 subscription found');
  await page.click('Spotify Subscription');
  await page.click('Add 1 find');
  await page.shows('1 added.');
  await page.shows('€11.99 a month');
});

test('a trial is added from one line, refused a bad price, saved and edited', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  const page = keldora.main;
  await keldora.set({ onboarded: true });
  await page.shows('No trials running');

  await page.click('Add trial');
  await page.type('dialog input', 'figma 7 days €15/mo');
  const price = 'dialog [inputmode=decimal]';
  await expect
    .poll(() => page.evaluate((field) => document.querySelector<HTMLInputElement>(field)!.value, price))
    .toBe('15');
  await page.replace(price, `1.2.3${enter}`);
  await page.shows('That price doesn’t look like a number.');
  await page.replace(price, `14,99${enter}`);
  await page.shows('Figma added.');
  expect(await keldora.trial('Figma')).toMatchObject({ price_minor: 1499, ends_on: daysFromToday(7) });

  await page.click('List');
  await page.click('Actions for Figma');
  await page.click('Edit…');
  await page.type('dialog textarea', 'For the shop');
  await page.click('30 days');
  await page.click('Save');
  await page.shows('Figma saved.');
  expect(await keldora.trial('Figma')).toMatchObject({
    price_minor: 1499,
    ends_on: daysFromToday(30),
    notes: 'For the shop',
  });
});

test('the list is searched, sorted and filed under a category that is then renamed', async ({ desktop }) => {
  const page = (await Keldora.start(desktop, ['--demo'])).main;
  await page.click('List');
  await page.type('#search', 'PLUS');
  await page.click('Price');
  await expect.poll(() => listed(page)).toEqual(['Notion Plus', 'Dropbox Plus', 'ChatGPT Plus']);

  await page.click('Add a category to ChatGPT Plus');
  await page.type('[aria-label="New category"]', `Work${enter}`);
  await page.type('#search', backspace.repeat(4));
  await page.click('Work€23.00/mo');
  await page.click('Rename');
  await page.replace('dialog input', ` Day   job ${enter}`);
  await expect.poll(() => page.text('[aria-label=Category] [aria-pressed=true]')).toContain('Day job');
  await expect.poll(() => listed(page)).toEqual(['ChatGPT Plus']);
});

test('an entry is dismissed, restored and deleted by keyboard alone', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const page = keldora.main;
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'));

  const focused = () =>
    page.evaluate(() => document.activeElement?.ariaLabel ?? (document.activeElement as HTMLElement).innerText);
  const press = async (key: string) => {
    await desktop.run('xdotool', 'key', key);
    await page.settle();
  };
  const choose = async (name: string, key: string) => {
    await page.settle();
    for (let presses = 0; presses < 100 && !(await focused()).startsWith(name); presses++) await press(key);
    await press('Return');
  };

  await press('ctrl+f');
  await choose('Actions for Figma Professional', 'Tab');
  await choose('Not a trial…', 'Down');
  await expect.poll(focused).toBe('Keep it listed');
  await choose('Not a trial', 'Tab');
  await page.shows('Figma Professional removed from your trials.');

  await press('ctrl+f');
  await choose('Show 1 you said isn’t yours', 'Tab');
  await choose('Actions for Figma Professional', 'shift+Tab');
  await choose('Mark as running', 'Down');
  await page.shows('Figma Professional is running again.');

  await press('ctrl+f');
  await choose('Actions for Figma Professional', 'Tab');
  await choose('Delete…', 'Up');
  await choose('Delete for good', 'Down');
  await page.shows('Figma Professional deleted.');
  expect(await keldora.trial('Figma Professional')).toBeUndefined();
});

test('an overlap is cleaned up, and Undo works above the open sheet', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const page = keldora.main;
  await keldora.addTrial('Disney+', 9, { kind: 'subscription' });
  await page.click('List');
  await page.shows('You pay for 2 services for films and series.');

  await page.click('Any you don’t use?');
  await page.click('Netflix');
  await page.shows('Saves €167.88 a year');
  await page.click('Open cancel page of Netflix');
  await page.click('I cancelled it, Netflix');
  await page.shows('Netflix cancelled. That’s €13.99 a month back.');
  await page.click('Undo');
  await expect.poll(async () => (await keldora.trial('Netflix')).status).toBe('active');

  await page.click('Done');
  await page.shows('Cancel the one you don’t use');
});

test('a refund letter is written in another language', async ({ desktop }) => {
  const page = (await Keldora.start(desktop, ['--demo'])).main;
  await page.click('List');
  await page.click('Actions for Strava');
  await page.click('Ask for a refund…');
  await page.type('dialog select', 'Deutsch');
  await expect
    .poll(() => page.evaluate(() => document.querySelector('textarea')!.value))
    .toContain('mir wurde am 28. Dezember 2025 59,99\u00a0€ für Strava abgebucht.');

  await page.click('Copy message');
  await page.shows('Copied. Paste it in Strava’s support form or an email.');
});

test('two settings changed at once are both there after a restart', async ({ desktop }) => {
  const first = await Keldora.start(desktop);
  await first.set({ onboarded: true });
  await first.main.click('Settings');
  await first.main.shows('Quiet hours');
  await first.main.evaluate(() => {
    for (const label of ['Quiet hours', 'Also include subscriptions'])
      document.querySelector<HTMLElement>(`[role=switch][aria-label="${label}"]`)!.click();
  });
  await first.main.shows('Warn me when a yearly one renews');
  await first.quit();

  const second = await Keldora.start(desktop);
  expect((await second.state()).settings).toMatchObject({ quiet_hours: false, subscriptions: true });
});

test('a long list draws only the rows in view, and still tells a screen reader how many there are', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  for (let number = 100; number < 250; number++) await keldora.addTrial(`Service ${number}`, 5 + (number % 20));
  const page = keldora.main;
  await page.click('List');
  await page.shows('Service 100');

  const rows = () =>
    page.evaluate(() => {
      const table = document.querySelector('[role=table]')!;
      const drawn = [...table.querySelectorAll('[role=rowgroup] [role=row]')];
      return {
        count: table.getAttribute('aria-rowcount'),
        drawn: drawn.length,
        last: [drawn.at(-1)?.getAttribute('aria-rowindex'), drawn.at(-1)?.querySelector('b')?.textContent],
      };
    });
  const first = await rows();
  expect(first.count).toBe('151');
  expect(first.drawn).toBeLessThan(40);

  await page.click('Trial');
  await page.evaluate(() => document.querySelector('[role=rowgroup]')!.scrollTo({ top: 1e6 }));
  await expect.poll(async () => (await rows()).last).toEqual(['151', 'Service 249']);
  expect((await rows()).drawn).toBeLessThan(40);
});
