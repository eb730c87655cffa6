import { setTimeout as sleep } from 'node:timers/promises';
import { expect } from 'vitest';
import { Keldora, test, until, type Desktop, type Page } from './harness';
import { focusedControl, press, readable, startReadable } from './harness/spoken';

/** Puts the focus on the first card, opens its menu by keyboard, and chooses "I cancelled it". */
async function cancelFirstCard(desktop: Desktop, page: Page): Promise<string> {
  await until('the first card to take the focus', () =>
    page.evaluate(() => {
      document.querySelector<HTMLElement>('.card')?.focus();
      return document.activeElement?.matches('.card') ?? false;
    }),
  );
  const service = (await focusedControl(desktop))!.name.split(', ')[0];
  await press(desktop, 'shift+F10');
  await until('“I cancelled it” in the menu', async () => {
    if ((await focusedControl(desktop))?.name === 'I cancelled it') return true;
    await press(desktop, 'Down');
  });
  await press(desktop, 'Return');
  await page.shows(`${service} cancelled`);
  return service;
}

const statusOf = async (keldora: Keldora, service: string) => (await keldora.trial(service)).status;

test('Undo is reached by Tab at a second a stop, as a person listening to each name, and by Ctrl+Z', async ({
  desktop,
}) => {
  const keldora = await startReadable(desktop);
  const { main } = keldora;
  await Promise.all([main.settle(), readable(desktop)]);
  const service = await cancelFirstCard(desktop, main);
  const undo = `Undo cancelling ${service}`;
  const reached = await until(`Tab at a second each to reach “${undo}”`, async () => {
    const pressed = Date.now();
    await press(desktop, 'Tab');
    const control = await focusedControl(desktop);
    if (control?.name === undo) return control;
    // The time it took to hear the name counts towards the second.
    await sleep(Math.max(0, 1000 - (Date.now() - pressed)));
  });
  expect(reached.role).toBe('push button');
  await desktop.screenshot('undo-reached-by-tab', await desktop.window('Keldora'));
  await press(desktop, 'Return');
  await expect.poll(() => statusOf(keldora, service)).toBe('active');

  // Ctrl+Z from wherever the focus went after the change, in the dark look.
  await keldora.set({ appearance: 'dark' });
  const again = await cancelFirstCard(desktop, main);
  expect(again).toBe(service);
  await main.settle();
  await desktop.screenshot('undo-toast-dark', await desktop.window('Keldora'));
  await until('the focus to leave the menu', async () => (await focusedControl(desktop))?.role === 'toggle button');
  await press(desktop, 'ctrl+z');
  await expect.poll(() => statusOf(keldora, service)).toBe('active');
  await main.shows(service);
  // The toast leaves once the page has the state that the undo made, which may come after the store has it.
  await expect.poll(() => main.text('.toasts')).toBe('');
});

test('in the popover, an action hands the focus to the next row, and its Undo is named and on Ctrl+Z', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop, ['--demo', '--hidden', '--popover']);
  const popover = await keldora.page('popover');
  await popover.settle();
  const rows = () =>
    popover.evaluate(() => [...document.querySelectorAll<HTMLElement>('.open')].map((row) => row.ariaLabel!));
  const [first, second] = await until('two rows', async () => ((await rows()).length > 1 ? rows() : undefined));
  const service = first.replace(/^Open the cancel page for (.*), .* on .*$/, '$1');

  await until('“I cancelled it” of the first row to take the focus', () =>
    popover.evaluate((name) => {
      document.querySelector<HTMLElement>(`[aria-label="${name}"]`)?.focus();
      return document.activeElement?.ariaLabel === name;
    }, `I cancelled ${service}`),
  );
  const key = async (...keys: string[]) =>
    desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', ...keys);
  await key('Return');
  await popover.shows(`${service} cancelled in time.`);
  await expect.poll(() => popover.evaluate(() => document.activeElement?.ariaLabel)).toBe(second);
  expect(await popover.evaluate(() => document.querySelector('footer [aria-label^=Undo]')?.ariaLabel)).toBe(
    `Undo cancelling ${service}`,
  );
  await desktop.screenshot('popover-undo-named');
  await keldora.set({ appearance: 'dark' });
  await popover.settle();
  await desktop.screenshot('popover-undo-named-dark');

  await key('ctrl+z');
  await expect.poll(() => statusOf(keldora, service)).toBe('active');
  await expect.poll(rows).toContain(first);

  // With no row left, the focus goes to the popover's first control.
  const others = (await keldora.state()).trials.filter(
    (trial: any) => trial.kind === 'trial' && trial.status === 'active' && trial.service !== service,
  );
  for (const trial of others) await keldora.main.call('set_status', { id: trial.id, status: 'kept' });
  await expect.poll(rows).toEqual([first]);
  await popover.evaluate(
    (name) => document.querySelector<HTMLElement>(`[aria-label="${name}"]`)?.focus(),
    `Keep ${service}`,
  );
  await key('Return');
  await popover.shows('No trials running.');
  await expect.poll(() => popover.evaluate(() => document.activeElement?.ariaLabel)).toBe('Add trial');
});
