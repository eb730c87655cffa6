import { expect } from 'vitest';
import { Keldora, program, test } from './harness';

const chosenCard = '.card[aria-pressed=true]';

test('the timeline pages by button and by key, and comes back to today', async ({ desktop }) => {
  const { main } = await Keldora.start(desktop, ['--demo']);
  const range = () => main.text('button.when');
  await expect.poll(range).toMatch(/^15 Dec – /);
  expect(await main.text(chosenCard)).toContain('Figma Professional');

  await main.click('Later');
  await expect.poll(range).toMatch(/^29 Dec – /);
  await expect.poll(() => main.text('[aria-label^=Running]')).not.toContain('Figma Professional');

  await desktop.run('xdotool', 'key', 'ctrl+Right');
  await expect.poll(range).toMatch(/^12 Jan – /);

  await main.click('Today');
  await expect.poll(range).toMatch(/^15 Dec – /);
  await expect.poll(() => main.text(chosenCard)).toContain('Figma Professional');
});

test('a reminder is put off', async ({ desktop }) => {
  const { main } = await Keldora.start(desktop, ['--demo']);

  await main.click('Remind me later');
  await main.shows('We’ll remind you about Figma Professional today at 13:00.');

  await main.click('Linear Business');
  await main.shows('Linear Business becomes');
  await main.click('Remind me later');
  await main.shows('We’ll remind you about Linear Business tomorrow.');
});

test('a trial is cancelled on its own page, and Undo brings it back', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const { main } = keldora;
  const status = async () => (await keldora.trial('Figma Professional')).status;

  await main.click('Open cancel page');
  await main.shows('Did you cancel Figma Professional?');
  expect(keldora.process.stderr).toMatch(/^would open https:\/\/\S*figma/im);

  await main.click('Yes, I cancelled it');
  await main.shows('Figma Professional cancelled in time.');
  expect(await status()).toBe('cancelled');

  await main.click('Undo');
  await expect.poll(status).toBe('active');
  await main.shows('6 trials running');
});

test('a link opens its trial, from a second start and from the first', async ({ desktop }) => {
  const first = await Keldora.start(desktop, ['--hidden']);
  await first.set({ onboarded: true });
  await first.addTrial('Figma', 5);
  const link = `keldora://trial/${await first.addTrial('Canva', 9)}`;

  await desktop.run(program, link);
  await desktop.window('Keldora');
  await expect.poll(() => first.main.text(chosenCard)).toContain('Canva');
  expect(await first.quit()).toBe(0);

  const second = await Keldora.start(desktop, [link]);
  await expect.poll(() => second.main.text(chosenCard)).toContain('Canva');
});

test('a hostile name is only text, in an event and in the first state', async ({ desktop }) => {
  const name = '</script><img src=x onerror=alert(1)>\\"';
  const first = await Keldora.start(desktop);
  await first.set({ onboarded: true });
  await first.addTrial(name, 5);
  await first.main.shows(name);
  await first.quit();

  const { main } = await Keldora.start(desktop);
  await main.shows(name);
  expect(await main.evaluate(() => document.querySelectorAll('img[src=x]').length)).toBe(0);
});

test('the demo fills the window in light and in dark', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const window = await desktop.window('Keldora');
  const brightness = async (appearance: string) => {
    await keldora.set({ appearance });
    await keldora.main.settle();
    const picture = await desktop.screenshot(`timeline-${appearance}`, window);
    return Number(await desktop.run('convert', picture, '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'));
  };

  await expect.poll(() => brightness('light')).toBeGreaterThan(0.8);
  await expect.poll(() => brightness('dark')).toBeLessThan(0.25);
  expect(await keldora.main.evaluate(() => [...document.fonts].some((font) => font.status === 'loaded'))).toBe(true);
});

test('a trial opened from elsewhere is scrolled into view below the others', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  for (const day of [1, 2, 3, 4, 5, 6, 7, 8, 9]) await keldora.addTrial(`Trial ${day}`, day);
  const last = await keldora.addTrial('Zed Pro', 10);
  await keldora.main.call('open_main', { target: `trial/${last}` });

  const shown = () =>
    keldora.main.evaluate(() => {
      const card = document.querySelector('.card[aria-pressed=true]')?.getBoundingClientRect();
      const area = document.querySelector('.scroll')!.getBoundingClientRect();
      return !!card && card.top >= area.top && card.bottom <= area.bottom;
    });
  await expect.poll(() => keldora.main.text('.card[aria-pressed=true]')).toContain('Zed Pro');
  await expect.poll(shown).toBe(true);
});
