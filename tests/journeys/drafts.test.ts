import { expect } from 'vitest';
import { Keldora, Panel, test, until, type Desktop } from './harness';
import { press } from './harness/spoken';

/** What the open sheet's fields hold, by their labels. */
const fields = (keldora: Keldora) =>
  keldora.main.evaluate(() => {
    const dialog = document.querySelector('dialog[open]');
    if (!dialog) return null;
    const value = (label: string) =>
      [...dialog.querySelectorAll<HTMLInputElement>('label')]
        .find((found) => found.innerText.trim().startsWith(label))
        ?.querySelector<HTMLInputElement | HTMLTextAreaElement>('input, textarea')?.value;
    return { title: dialog.querySelector('h2')?.textContent, service: value('Service'), notes: value('Notes') };
  });

/** Chooses "Quit Keldora", the last entry of the tray icon's menu. */
async function quitFromTray(desktop: Desktop, keldora: Keldora): Promise<number | string> {
  const panel = await Panel.start(desktop, 'bottom');
  await panel.awaitIcon();
  await panel.click('right');
  const { x, y, height } = await until('the menu', async () => {
    const places = await Promise.all((await desktop.windows('wrapper-2.0')).map((id) => desktop.geometry(id)));
    return places.find((place) => place.height > 2 * Panel.height);
  });
  await desktop.run('xdotool', 'mousemove', `${x + 40}`, `${y + height - 20}`, 'sleep', '0.6', 'click', '1');
  return keldora.process.ended;
}

test('an Add sheet with a draft comes back with it after Ctrl+Q, a logout and the tray’s Quit, and only once', async ({
  desktop,
}) => {
  const ways: [string, (keldora: Keldora) => Promise<number | string>][] = [
    ['Ctrl+Q', (keldora) => press(desktop, 'ctrl+q').then(() => keldora.process.ended)],
    ['a logout', (keldora) => keldora.quit()],
    ['the tray’s Quit', (keldora) => quitFromTray(desktop, keldora)],
  ];
  for (const [way, quit] of ways) {
    const keldora = await Keldora.start(desktop);
    await keldora.set({ onboarded: true });
    await keldora.main.settle();
    await press(desktop, 'ctrl+n');
    await keldora.main.shows('Add trial');
    await keldora.main.type('dialog label:has(> input[list]) input', `Linear after ${way}`);
    await keldora.main.type('dialog textarea', 'Cancel before the team plan starts');
    // The notes are still being typed in when Keldora is told to quit.
    await until('the notes to hold the focus', () =>
      keldora.main.evaluate(() => document.activeElement?.tagName === 'TEXTAREA'),
    );
    expect(await quit(keldora), way).toBe(0);

    const next = await Keldora.start(desktop);
    await next.main.shows('Add trial');
    await until('the sheet’s own focus', () => next.main.evaluate(() => !!document.activeElement?.closest('dialog')));
    expect(await fields(next), way).toEqual({
      title: 'Add trial',
      service: `Linear after ${way}`,
      notes: 'Cancel before the team plan starts',
    });
    await next.main.settle();
    await desktop.screenshot(`draft-after-${way}`, await desktop.window('Keldora'));
    await next.set({ appearance: way === 'a logout' ? 'dark' : 'system' });
    await next.main.settle();
    await desktop.screenshot(
      `draft-after-${way}-${way === 'a logout' ? 'dark' : 'light'}`,
      await desktop.window('Keldora'),
    );
    await press(desktop, 'Escape');
    await until('the sheet to close', async () => (await fields(next)) === null);
    expect(await next.quit()).toBe(0);
  }

  // Closed before the last quit, the sheet stays closed.
  const last = await Keldora.start(desktop);
  await last.main.settle();
  expect(await fields(last)).toBeNull();
});
