import { expect } from 'vitest';
import { daysFromToday, Keldora, test, type Desktop, type Page } from './harness';
import { writeThunderbirdInbox, type Mail } from './harness/mailbox';

/** 2027-01-03 as "03.01.2027". */
const dotted = (day: string) => day.split('-').reverse().join('.');

const receipt: Mail = {
  from: 'Netflix <info@mailer.netflix.com>',
  headers: ['Authentication-Results: mx.google.com; spf=pass; dkim=pass header.d=netflix.com'],
  subject: 'Your payment to Netflix',
  body: `Amount: €14.99\nNext billing date: ${dotted(daysFromToday(20))}`,
};
const figma: Mail = {
  from: 'Figma <billing@figma.com>',
  headers: ['Authentication-Results: mx.google.com; dkim=pass header.d=figma.com; dmarc=pass header.from=figma.com'],
  subject: 'Your trial has started',
  body: `Your free trial ends on ${daysFromToday(12)}. After that you will be charged $15 per month.`,
};
// Without the verdict of the reader's own mail server, anyone could have written it.
const dearer: Mail = {
  from: 'Netflix <info@mailer.netflix.com>',
  subject: 'An update to your price',
  body: 'Your price will be €16.99 a month (previously €14.99).',
};

/** Pictures of the main window in the light look and in the dark, once its toast has gone. */
async function inBothLooks(desktop: Desktop, keldora: Keldora, page: Page, name: string): Promise<void> {
  await expect.poll(() => page.evaluate(() => !document.querySelector('.toast')), { timeout: 10_000 }).toBe(true);
  for (const appearance of ['light', 'dark']) {
    await keldora.set({ appearance });
    await page.settle();
    await desktop.screenshot(`${name}-${appearance}`, await desktop.window('Keldora'));
  }
}

test('a change that a mail could not prove is asked about, made to its own record, and can be taken back', async ({
  desktop,
}) => {
  writeThunderbirdInbox(desktop, [receipt, figma, dearer]);
  const keldora = await Keldora.start(desktop);
  const page = keldora.main;
  // Its news of the finds would stand over the pictures.
  await keldora.set({ island: false });
  const netflix = async () => (await keldora.state()).trials.filter(({ service }: any) => service === 'Netflix');

  await page.click('Set up Keldora');
  await page.click('Connect Thunderbird');
  await page.shows('Connected.');
  await page.click('Ready');
  // The question is no subscription of its own.
  await page.shows('That’s what 1 subscription costs, and 1 free trial may join.');
  await inBothLooks(desktop, keldora, page, 'set-up-ready');
  await page.click('Open Keldora');

  await page.click('1 change to check');
  await page.shows('Is this right?');
  await page.shows('Subscription, price €14.99/mo → €16.99/mo');
  await page.shows('Asked because your mail server didn’t confirm that Netflix sent the email.');
  await inBothLooks(desktop, keldora, page, 'check-sheet');

  // A genuine change left unticked is not lost for good.
  await page.click('It isn’t right');
  await page.shows('1 find won’t be asked about again.');
  await page.click('Undo');
  await expect.poll(async () => (await netflix()).map(({ status }: any) => status)).toEqual(['active', 'detected']);

  await page.click('1 change to check');
  await page.click('Netflix');
  await page.click('Make the change');
  await page.shows('1 change made.');
  await page.shows('€16.99 a month');
  expect(await netflix()).toMatchObject([{ status: 'active', price_minor: 1699 }]);
});
