import { expect } from 'vitest';
import { Keldora, daysFromToday, test, until, type Desktop, type Page } from './harness';
import { controls, focusedControl, press, readable, startReadable, type Control } from './harness/spoken';

/** Puts the focus on the first showing element that matches, and whose text begins with `text`, as Tab would. */
async function focusOn(page: Page, selector: string, text = ''): Promise<void> {
  await until(`${selector} ${text} to take the focus`, () =>
    page.evaluate(
      ([wanted, begins]) => {
        const element = [...document.querySelectorAll<HTMLElement>(wanted)].find(
          (found) => found.offsetParent && found.innerText.trim().startsWith(begins),
        );
        element?.focus();
        return !!element && document.activeElement === element;
      },
      [selector, text],
    ),
  );
}

/** What a screen reader says has the focus, once it is something that `lands` accepts. */
async function landsOn(desktop: Desktop, what: string, lands: (control: Control) => boolean): Promise<Control> {
  return until(`the focus to land on ${what}`, async () => {
    const control = await focusedControl(desktop);
    return control && lands(control) ? control : undefined;
  });
}

const named = (name: string) => (control: Control) => control.name === name;
const card = (control: Control) => control.role === 'toggle button';
const serviceOf = (control: Control) => control.name.split(', ')[0];

test('the focus lands where the work goes on: after a tab switch, a card’s menu, Undo and a sheet', async ({
  desktop,
}) => {
  const keldora = await startReadable(desktop);
  const page = keldora.main;
  await page.settle();
  await readable(desktop);

  for (const [keys, tab] of [
    ['ctrl+2', 'List'],
    ['ctrl+3', 'Settings'],
    ['ctrl+1', 'Timeline'],
  ])
    await press(desktop, keys).then(() => landsOn(desktop, `the ${tab} tab`, named(tab)));

  await focusOn(page, '.card');
  const first = await landsOn(desktop, 'the first card', card);
  await press(desktop, 'shift+F10');
  await until('“I cancelled it” in the menu', async () => {
    if ((await focusedControl(desktop))?.name === 'I cancelled it') return true;
    await press(desktop, 'Down');
  });
  await press(desktop, 'Return');
  await page.shows(`${serviceOf(first)} cancelled`);
  const next = await landsOn(desktop, 'the next card', (control) => card(control) && control.name !== first.name);
  await expect.poll(() => page.text('.actions')).toContain(serviceOf(next));

  await focusOn(page, '.toast button');
  await press(desktop, 'Return');
  await landsOn(desktop, 'the card that Undo brought back', (control) => card(control) && control.name === first.name);
  await expect.poll(() => page.text('.actions')).toContain(serviceOf(first));

  await press(desktop, 'ctrl+n');
  await page.shows('Add trial');
  await landsOn(desktop, 'the sheet’s first field', named('Type it in one line'));
  await press(desktop, 'Escape');
  await landsOn(desktop, 'the card that opened it', (control) => card(control) && control.name === first.name);

  await press(desktop, 'ctrl+3');
  // Settings may still be on its way after the switch, and the sheet after the Return.
  await focusOn(page, 'button', 'Add an inbox');
  await press(desktop, 'Return');
  await focusOn(page, 'dialog button', 'Another inbox');
  await press(desktop, 'Return');
  await page.shows('Connect another inbox');
  await landsOn(desktop, 'the inbox sheet’s first field', named('Server'));
});

test('the set-up ends with the focus on the timeline', async ({ desktop }) => {
  const keldora = await startReadable(desktop, []);
  const page = keldora.main;
  await readable(desktop);
  await page.click('Set up Keldora');
  await page.click('Ready');
  await focusOn(page, '.last');
  await press(desktop, 'Return');
  await landsOn(desktop, 'the timeline', named('Timeline'));
});

test('after Keep it on a card far down the timeline stays where it was, on the card that came next', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const page = keldora.main;
  for (let day = 1; day <= 12; day++) await keldora.addTrial(`Service ${day}`, day, { started_on: daysFromToday(-1) });
  await page.settle();

  /** The services of the trials' cards in the rows' order, the chosen one, and how far the rows have scrolled. */
  const where = () =>
    page.evaluate(() => {
      const area = document.querySelector('.scroll')!;
      const cards = [...document.querySelectorAll<HTMLElement>('.card')].filter(
        (card) => !card.ariaLabel!.includes(', subscription,'),
      );
      const box = area.getBoundingClientRect();
      const chosen = document.querySelector('.card[aria-pressed=true]');
      const shown =
        chosen && chosen.getBoundingClientRect().top >= box.top && chosen.getBoundingClientRect().bottom <= box.bottom;
      return {
        services: cards.map((card) => card.ariaLabel!.split(', ')[0]),
        inView: cards
          .filter(
            (card) => card.getBoundingClientRect().top >= box.top && card.getBoundingClientRect().bottom <= box.bottom,
          )
          .map((card) => card.ariaLabel!.split(', ')[0]),
        chosen: chosen?.ariaLabel?.split(', ')[0],
        shown,
        scrolled: area.scrollTop,
      };
    });

  // Half way down, where there is more below to scroll to.
  await page.evaluate(() => {
    const area = document.querySelector('.scroll')!;
    area.scrollTop = (area.scrollHeight - area.clientHeight) / 2;
  });
  await page.settle();
  const before = await where();
  const kept = before.inView.at(-2)!;
  await page.evaluate(
    (service) => document.querySelector<HTMLElement>(`.card[aria-label^="${service},"]`)!.click(),
    kept,
  );
  await page.settle();
  const following = before.services[before.services.indexOf(kept) + 1];
  const scrolled = (await where()).scrolled;

  await page.click('Keep it');
  await page.shows(`Keeping ${kept}. No more reminders.`);
  await page.settle();
  await expect.poll(async () => (await where()).chosen).toBe(following);
  expect(await where()).toMatchObject({ scrolled, shown: true });
  expect(await page.text('.actions')).toContain(following);
  await desktop.screenshot('kept-far-down', await desktop.window('Keldora'));

  await page.click('Undo');
  await page.settle();
  await expect.poll(async () => (await where()).chosen).toBe(kept);
  expect((await where()).shown).toBe(true);
});

test('after a quick add the focus is on the new trial’s card', async ({ desktop }) => {
  const { main: page } = await startReadable(desktop);
  await Promise.all([page.settle(), readable(desktop)]);

  await focusOn(page, '.card');
  await landsOn(desktop, 'the first card', card);
  await press(desktop, 'ctrl+n');
  await landsOn(desktop, 'the quick line', named('Type it in one line'));
  await page.type('input[aria-label="Type it in one line"]', 'Quokka Pro 10 days €12');
  await until('the line to fill in the form', () =>
    page.evaluate(() => document.querySelector<HTMLInputElement>('dialog input[list]')?.value === 'Quokka Pro'),
  );
  await press(desktop, 'Return');
  await page.shows('Quokka Pro added.');
  const landed = await landsOn(
    desktop,
    'the new trial’s card',
    (control) => card(control) && serviceOf(control) === 'Quokka Pro',
  );
  expect(landed.name).toContain('10 days left');
  await expect.poll(() => page.text('.actions')).toContain('Quokka Pro');
});

test('a choice of a few moves by the arrows, and is one Tab stop', async ({ desktop }) => {
  const keldora = await startReadable(desktop);
  const page = keldora.main;
  await page.settle();
  await readable(desktop);

  await press(desktop, 'ctrl+3');
  await focusOn(page, '[role=radiogroup][aria-label=Theme] [aria-checked=true]');
  await landsOn(desktop, 'the chosen theme', named('System'));
  await press(desktop, 'Right');
  await landsOn(desktop, 'the next theme', named('Light'));
  await expect.poll(async () => (await keldora.state()).settings.appearance).toBe('light');
  await press(desktop, 'Left', 'Left');
  await expect.poll(async () => (await keldora.state()).settings.appearance).toBe('dark');
  await press(desktop, 'Tab');
  await landsOn(desktop, 'the control after the themes', named('Show icon in the tray'));

  await press(desktop, 'ctrl+n');
  await focusOn(page, 'dialog [role=radio][aria-checked=true]');
  await press(desktop, 'Left');
  await page.shows('Add subscription');
  await landsOn(desktop, 'the kind chosen', named('Subscription'));
  await press(desktop, 'Tab');
  await landsOn(desktop, 'the control after the kinds', named('Service'));
});

test('each time of day says which time it is, and what is shown is what is spoken', async ({ desktop }) => {
  const keldora = await startReadable(desktop);
  const page = keldora.main;
  await readable(desktop);
  await keldora.set({ quiet_hours: true });
  await press(desktop, 'ctrl+3');
  // What lies below the fold is not showing, and not told of.
  await until('the quiet hours', () =>
    page.evaluate(() => {
      document.querySelector('[aria-label="Time of day for reminders"]')?.scrollIntoView({ block: 'start' });
      return !!document.querySelector('[aria-label="Quiet until"]');
    }),
  );
  const spoken = await until('the quiet hours over the accessibility bus', async () => {
    const found = await controls(desktop);
    return found.some(({ name }) => name === 'Quiet until') ? found : undefined;
  });
  const names = spoken.map(({ name }) => name);
  expect(names).toEqual(expect.arrayContaining(['Time of day for reminders', 'Quiet from', 'Quiet until']));
  expect(names.filter((name) => /^(hour|minutes?|AM\/PM)$/i.test(name))).toEqual([]);

  // A control's spoken name holds the words it shows first, so that a person who says or reads them finds it.
  const disagreeing = () =>
    page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('button[aria-label], a[aria-label]')]
        .map((control) => ({ shown: control.innerText.trim().split('\n')[0], spoken: control.ariaLabel! }))
        // A "+" or "−" is spoken as what it does.
        .filter(({ shown }) => /[\p{L}\p{N}]/u.test(shown))
        .filter(({ shown, spoken }) => !spoken.toLowerCase().includes(shown.toLowerCase()))
        .map(({ shown, spoken }) => `${shown} / ${spoken}`),
    );
  for (const keys of ['ctrl+3', 'ctrl+2', 'ctrl+1']) {
    await press(desktop, keys);
    await page.settle();
    expect(await disagreeing(), keys).toEqual([]);
  }
  await page.click('Keep it');
  await page.shows('No more reminders.');
  expect(await page.evaluate(() => document.querySelector('.toast button')?.ariaLabel)).toBe(
    'Undo keeping Figma Professional',
  );
});
