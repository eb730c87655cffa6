import { expect } from 'vitest';
import { Panel, test, until, type Desktop } from './harness';
import { controls, focusedControl, press, startReadable, type Control } from './harness/spoken';

/** The roles of controls that hold something typed or chosen, whose name must be only what they are for. */
const fields = new Set(['entry', 'password text', 'spin button', 'combo box', 'text', 'slider', 'date editor']);

/** The search field alone is labelled with the words that it shows as its placeholder. */
const labelledByPlaceholder = 'Find by name';

/** What a screen reader would say wrong of one control, each fault as a sentence. */
function misread({ role, name, placeholder, value }: Control): string[] {
  const faults: string[] = [];
  const held = value.trim();
  if (role === 'unknown') faults.push(`“${name}” has no role`);
  if (!name.trim()) faults.push(`a ${role} has no name`);
  else if (placeholder && (name === placeholder ? name !== labelledByPlaceholder : name.includes(placeholder)))
    faults.push(`the ${role} “${name}” is named by its placeholder`);
  if (/[.,;:!?][A-Z]/u.test(name)) faults.push(`“${name}” runs two words into one`);
  if ((role === 'spin button' || role === 'entry') && partOnly.test(name))
    faults.push(`a ${role} named “${name}” does not say which it is part of`);
  if (role === 'combo box' && !held) faults.push(`“${name}” reads as a list to choose from, but holds no choice`);
  if (fields.has(role) && held && held !== placeholder && name.includes(held))
    faults.push(`the ${role} “${name}” says what it holds, “${held}”`);
  return faults;
}

/** What holds the focus only when no control does: a Tab that lands on one of them has nothing to say. */
const holders = new Set([
  'document web',
  'dialog',
  'alert dialog',
  'scroll pane',
  'panel',
  'section',
  'form',
  'filler',
]);

/** A field for a part of a date or a time, which alone does not say which date or time it is of. */
const partOnly = /^(day|month|year|hours?|minutes?|AM\/PM)$/i;

/** The longest round of Tab stops that a place may have: past it, the round is taken not to close. */
const mostStops = 120;

/**
 * Every fault of the controls that are showing once one whose name begins with `shown` is among them, and of every
 * control that Tab reaches from there, round the whole place until the first stop comes again; a Tab after which
 * nothing has the focus is a fault too. `tab` presses Tab where the place is; a menu closes at a Tab, so its round
 * is left out.
 */
async function faultsOnceShown(
  desktop: Desktop,
  shown: string,
  tab: (() => Promise<unknown>) | null = () => press(desktop, 'Tab'),
): Promise<string[]> {
  const seen = await until(`“${shown}” over the accessibility bus`, async () => {
    const found = await controls(desktop);
    return found.some(({ name }) => name.startsWith(shown)) ? found : undefined;
  });
  const faults = seen.flatMap(misread);
  if (!tab) return faults;
  const key = ({ role, name }: Control) => `${role} ${name}`;
  let first: string | undefined;
  for (let stop = 0; stop < mostStops; stop++) {
    await tab();
    const control = await focusedControl(desktop);
    if (!control || holders.has(control.role)) {
      faults.push(`a Tab after ${stop} stops lands on no control (${control?.role ?? 'nothing'})`);
      continue;
    }
    if (key(control) === first) return [...new Set(faults)];
    first ??= key(control);
    faults.push(...misread(control));
  }
  return [...faults, `Tab goes round more than ${mostStops} stops`];
}

/** How the first showing control whose name ends with `name` is read: a button that says what it opens. */
async function opener(desktop: Desktop, name: string) {
  const control = await until(`“${name}” over the accessibility bus`, async () =>
    (await controls(desktop)).find((found) => found.name.endsWith(name)),
  );
  return { role: control.role, description: control.description };
}

/** Each place a person reaches by keyboard: how to get there, and a control whose name shows that it is there. */
const places: { place: string; keys: string[]; shown: string }[] = [
  { place: 'timeline', keys: [], shown: 'Keep it, Figma Professional' },
  { place: 'list', keys: ['ctrl+2'], shown: 'Actions for Figma Professional' },
  { place: 'settings', keys: ['ctrl+3'], shown: 'Add an inbox' },
  { place: 'a new subscription', keys: ['ctrl+n'], shown: 'Price' },
];

test('every control a screen reader reaches has a role and says what it is for, never what it holds', async ({
  desktop,
}) => {
  const keldora = await startReadable(desktop);
  const page = keldora.main;
  await page.settle();

  for (const { place, keys, shown } of places) {
    if (keys.length) await press(desktop, ...keys);
    expect(await faultsOnceShown(desktop, shown), place).toEqual([]);
    await press(desktop, 'Escape');
  }

  await press(desktop, 'ctrl+1');
  // The timeline is still on its way for a moment after the switch.
  await until('the timeline’s range', () =>
    page.evaluate(() => {
      const range = document.querySelector<HTMLElement>('.range .when');
      range?.click();
      return !!range;
    }),
  );
  expect(await faultsOnceShown(desktop, 'Previous month', null), 'the day picker').toEqual([]);
  // A day is named by its date first, as no card is.
  const days = (await controls(desktop)).filter(({ name }) => /^\w+day \d{1,2} \w+, /.test(name));
  expect(days.length, 'days that something charges on').toBeGreaterThan(0);
  for (const { name } of days) expect(name).toMatch(/^\w+day \d{1,2} \w+, \S.* charges?$/);
  expect(await opener(desktop, 'go to a day')).toEqual({ role: 'push button', description: 'opens a calendar' });
  await press(desktop, 'Escape');

  await press(desktop, 'ctrl+2');
  expect(await opener(desktop, 'Actions for Figma Professional')).toEqual({
    role: 'push button',
    description: 'opens a menu',
  });
  expect(await opener(desktop, 'Add a category to Figma Professional')).toEqual({
    role: 'push button',
    description: 'opens a dialog',
  });
  await page.click('Actions for Figma Professional');
  expect(await faultsOnceShown(desktop, 'Edit…', null), 'a row’s menu').toEqual([]);
  await page.click('Edit…');
  expect(await faultsOnceShown(desktop, 'Price after the trial'), 'a trial’s editor').toEqual([]);
  await press(desktop, 'Escape');

  await press(desktop, 'ctrl+3');
  await page.click('Add an inbox');
  await page.click('Another inbox');
  expect(await faultsOnceShown(desktop, 'Server'), 'an inbox of another provider').toEqual([]);
  await press(desktop, 'Escape');

  const panel = await Panel.start(desktop, 'top');
  await panel.awaitIcon();
  await panel.click('left');
  await (await keldora.page('popover')).settle();
  // The popover has the keyboard's focus once it is open: the main window must not take it back.
  const tabInPopover = () => desktop.run('xdotool', 'key', 'Tab');
  expect(await faultsOnceShown(desktop, 'Open Keldora', tabInPopover), 'popover').toEqual([]);
}, 400_000);
