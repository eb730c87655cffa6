import { expect } from 'vitest';
import { Keldora, test, until, type Desktop } from './harness';

async function press(desktop: Desktop, ...keys: string[]): Promise<void> {
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', ...keys);
}

const focused = (keldora: Keldora) =>
  keldora.main.evaluate(() => {
    const element = document.activeElement;
    return element?.getAttribute('aria-label') ?? element?.textContent?.replace(/\s+/g, ' ').trim() ?? '';
  });

/** Presses Tab until the focus is on the control of that name. */
async function tabTo(desktop: Desktop, keldora: Keldora, name: string): Promise<void> {
  await until(`Tab to reach "${name}"`, async () => {
    if ((await focused(keldora)) === name) return true;
    await press(desktop, 'Tab');
    return false;
  });
}

test('by keyboard alone: two Enters keep one trial, and an edit from a row’s menu comes back to the row', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  await keldora.main.settle();

  await tabTo(desktop, keldora, 'Keep it, Figma Professional');
  await press(desktop, 'Return', 'Return');
  await keldora.main.shows('Keeping Figma Professional. No more reminders.');
  await keldora.main.settle();
  expect(await keldora.trial('Figma Professional')).toMatchObject({ status: 'kept' });
  expect(await keldora.trial('Adobe Creative Cloud')).toMatchObject({ status: 'active' });
  expect(await keldora.main.text('[role=status]')).toContain('Undo');
  expect(await focused(keldora)).toMatch(/^Adobe Creative Cloud becomes/);

  await press(desktop, 'ctrl+2');
  await tabTo(desktop, keldora, 'Actions for Adobe Creative Cloud');
  await press(desktop, 'Return');
  await expect.poll(() => focused(keldora)).toBe('Edit…');
  await press(desktop, 'Return');
  await keldora.main.shows('Edit trial');
  await press(desktop, 'Escape');
  await expect.poll(() => focused(keldora)).toBe('Adobe Creative Cloud');
});
