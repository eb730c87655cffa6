import { expect } from 'vitest';
import { Panel, test, until, type Desktop } from './harness';
import { controls, press, startReadable, type Control } from './harness/spoken';

/**
 * The controls that are showing once one whose name begins with `shown` is among them, with any that have no name,
 * or whose name is or holds their placeholder. The search field alone is labelled with the words that it shows as
 * its placeholder.
 */
async function unnamed(desktop: Desktop, shown: string): Promise<Control[]> {
  const seen = await until(`"${shown}" over the accessibility bus`, async () => {
    const found = await controls(desktop);
    return found.some(({ name }) => name.startsWith(shown)) ? found : undefined;
  });
  const fromPlaceholder = ({ name, placeholder }: Control) =>
    !!placeholder && (name === placeholder ? name !== 'Find by name' : name.includes(placeholder));
  return seen.filter((control) => !control.name.trim() || fromPlaceholder(control));
}

test('every control a screen reader reaches says what it does, never what its field holds', async ({ desktop }) => {
  const keldora = await startReadable(desktop);
  await keldora.main.settle();
  expect(await unnamed(desktop, 'Keep it, Figma Professional'), 'timeline').toEqual([]);

  await press(desktop, 'ctrl+2');
  expect(await unnamed(desktop, 'Actions for Figma Professional'), 'list').toEqual([]);

  await press(desktop, 'ctrl+n');
  expect(await unnamed(desktop, 'Price'), 'a new subscription').toEqual([]);
  await press(desktop, 'Escape');

  const panel = await Panel.start(desktop, 'top');
  await panel.awaitIcon();
  await panel.click('left');
  await (await keldora.page('popover')).settle();
  expect(await unnamed(desktop, 'Open Keldora'), 'popover').toEqual([]);
});
