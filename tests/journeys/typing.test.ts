import { expect } from 'vitest';
import { Keldora, program, test, until } from './harness';
import { press } from './harness/spoken';

/** Puts the focus into the field, as a click or Tab does, so that what is typed next replaces its text. */
async function focusField(keldora: Keldora, label: string): Promise<void> {
  await until(`the field "${label}"`, () =>
    keldora.main.evaluate((label) => {
      const field = document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
      // Return leaves the focus where it was.
      if (document.activeElement === field) field?.blur();
      field?.focus();
      return document.activeElement === field;
    }, label),
  );
}

/** A press of the pointer on what the selector finds; on a heading it takes the focus from the field. */
async function clickOn(keldora: Keldora, selector: string): Promise<void> {
  const found = await keldora.main['element']((wanted: string) => document.querySelector(wanted), selector);
  await keldora.main['driver'].post(`${found}/click`);
}

/** In the trial editor, "First warning": "Own number of days". */
async function chooseOwnDays(keldora: Keldora): Promise<void> {
  await keldora.main.evaluate(() => {
    const choices = [...document.querySelectorAll('select')];
    const choice = choices.find((select) => select.options[1]?.text === 'Own number of days')!;
    choice.value = 'true';
    choice.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

const warningDays = async (keldora: Keldora) => (await keldora.state()).settings.first_warning_days;

test('a number of days typed in Settings is kept however the field is left, Ctrl+Q and a closed window too', async ({
  desktop,
}) => {
  const first = await Keldora.start(desktop);
  await first.set({ onboarded: true, first_warning_days: 3 });
  await first.main.settle();
  await press(desktop, 'ctrl+comma');
  await first.main.shows('First warning');

  const ways: [string, number, () => Promise<void>][] = [
    ['Return', 5, () => press(desktop, 'Return')],
    ['Tab', 6, () => press(desktop, 'Tab')],
    ['a click elsewhere', 7, () => clickOn(first, 'h2')],
  ];
  for (const [way, days, leave] of ways) {
    await focusField(first, 'First warning, days before');
    await press(desktop, String(days));
    await leave();
    await expect.poll(() => warningDays(first), { message: way }).toBe(days);
  }

  await focusField(first, 'First warning, days before');
  await press(desktop, '8', 'ctrl+q');
  expect(await first.process.ended).toBe(0);

  const second = await Keldora.start(desktop);
  expect(await warningDays(second)).toBe(8);
  await press(desktop, 'ctrl+comma');
  await focusField(second, 'First warning, days before');
  await press(desktop, '9', 'ctrl+w');
  await expect.poll(() => warningDays(second)).toBe(9);
});

test('an own number of warning days typed in the editor is what is saved, whichever way the field is left', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true, first_warning_days: 3 });
  await keldora.main.settle();

  /** Opens a new trial's sheet with an own number of days, and types that number into the stepper. */
  async function typeDays(service: string, days: number) {
    await press(desktop, 'ctrl+n');
    await keldora.main.shows('Add trial');
    await keldora.main.type('input[list$=services]', service);
    await chooseOwnDays(keldora);
    await focusField(keldora, 'First warning, days before');
    await press(desktop, String(days));
  }

  const save = 'dialog footer button.accent';
  const ways: [string, number, () => Promise<void>][] = [
    ['Return', 7, () => press(desktop, 'Return')],
    ['Tab, then the button', 6, () => press(desktop, 'Tab').then(() => clickOn(keldora, save))],
    ['a click on the button', 5, () => clickOn(keldora, save)],
    [
      'closing the window, then saving once it is back',
      4,
      async () => {
        await press(desktop, 'ctrl+w');
        await until('the window to go', async () => (await desktop.windows('Keldora')).length === 0);
        // Started once more, Keldora brings its window back, with the sheet as it was left.
        desktop.spawn(program);
        await desktop.window('Keldora');
        await clickOn(keldora, save);
      },
    ],
  ];
  for (const [way, days, leave] of ways) {
    const service = `Trial left by ${way}`;
    await typeDays(service, days);
    await leave();
    await expect.poll(() => keldora.trial(service), { message: way }).toMatchObject({ warn_days: days });
  }
});

test('at 1.5 times the text size, the editor shows its own warning days whole, and Settings the calendar’s word', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop, [], { GDK_DPI_SCALE: '1.5' });
  await keldora.set({ onboarded: true });
  await keldora.addTrial('Figma', 5);
  await keldora.main.settle();
  await press(desktop, 'ctrl+n');
  await chooseOwnDays(keldora);
  await keldora.main.shows('Warn me');

  const cut = () =>
    keldora.main.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('dialog .stepper, dialog .stepper *')]
        .filter((element) => element.scrollWidth > element.clientWidth + 1)
        .map((element) => element.outerHTML.slice(0, 60)),
    );
  for (const appearance of ['light', 'dark']) {
    await keldora.set({ appearance });
    await keldora.main.settle();
    expect(await cut(), appearance).toEqual([]);
    await desktop.screenshot(`editor-1.5-${appearance}`);
  }

  await press(desktop, 'Escape', 'ctrl+comma');
  for (const appearance of ['light', 'dark']) {
    await keldora.set({ appearance });
    // The driver's clicks miss under the window's zoom.
    await keldora.main.evaluate(() =>
      [...document.querySelectorAll('button')].find((button) => button.textContent === 'Add them')!.click(),
    );
    await keldora.main.shows('Saved to');
    await keldora.main.settle();
    await desktop.screenshot(`settings-calendar-1.5-${appearance}`);
  }
});
