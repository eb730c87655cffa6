import { expect } from 'vitest';
import { Keldora, inBothLooks, test, until, type Page } from './harness';

// Long enough that a footer shared with its buttons can't hold the confirmation on one line.
const service = 'Linear Business Annual Plan';

/** Why the footer's status line doesn't show its text whole: cut, run out of its box, or outside the panel. */
function statusFaults(popover: Page): Promise<string[]> {
  return popover.evaluate(() => {
    const status = document.querySelector<HTMLElement>('footer [role=status]')!;
    const found: string[] = [];
    if (status.scrollWidth > status.clientWidth + 1) found.push('wider than its box');
    if (status.scrollHeight > status.clientHeight + 1) found.push('taller than its box');
    if (getComputedStyle(status).textOverflow === 'ellipsis' && getComputedStyle(status).overflowX !== 'visible')
      found.push('cut with an ellipsis');
    const range = document.createRange();
    range.selectNodeContents(status);
    const words = range.getBoundingClientRect();
    for (const [name, room] of [
      ['its box', status.getBoundingClientRect()],
      ['the panel', document.querySelector('main')!.getBoundingClientRect()],
      ['the window', new DOMRect(0, 0, innerWidth, innerHeight)],
    ] as const)
      if (
        words.left < room.left - 1 ||
        words.right > room.right + 1 ||
        words.top < room.top - 1 ||
        words.bottom > room.bottom + 1
      )
        found.push(`runs out of ${name}`);
    return found;
  });
}

/** Why the row that offers these buttons doesn't show its price: its buttons hidden, or the price under them or cut. */
function priceFaults(popover: Page, label: string): Promise<string[]> {
  return popover.evaluate((label) => {
    const row = document.querySelector(`[aria-label="${label}"]`)!.closest<HTMLElement>('[data-row]')!;
    const cost = row.querySelector<HTMLElement>('.cost')!;
    const buttons = [...row.querySelectorAll<HTMLElement>('.extra button')];
    const found: string[] = [];
    if (buttons.some((button) => getComputedStyle(button.parentElement!).opacity === '0'))
      found.push('its buttons are not shown');
    const range = document.createRange();
    range.selectNodeContents(cost.firstChild!);
    const price = range.getBoundingClientRect();
    if (!price.width) found.push('the price is empty');
    const box = row.getBoundingClientRect();
    if (price.left < box.left - 1 || price.right > box.right + 1 || price.right > innerWidth + 1)
      found.push('the price runs out of its row');
    if (cost.scrollWidth > cost.clientWidth + 1) found.push('the price is cut');
    for (const button of buttons) {
      const over = button.getBoundingClientRect();
      if (over.left < price.right && price.left < over.right && over.top < price.bottom && price.top < over.bottom)
        found.push(`"${button.ariaLabel}" covers the price`);
    }
    return found;
  }, label);
}

for (const scale of [1.5, 2])
  test(`at ${scale} times, a row shows its price beside its buttons, and a confirmation shows whole`, async ({
    desktop,
  }) => {
    const keldora = await Keldora.start(desktop, ['--demo', '--hidden', '--popover'], {
      GDK_DPI_SCALE: String(scale),
    });
    // The widest price the popover is likely to show.
    await keldora.addTrial(service, 0, { price_minor: 123_456 });
    const popover = await keldora.page('popover');
    await popover.shows(service);
    await popover.settle();

    // By keyboard: the row's main button takes the focus, and its buttons show.
    const window = await desktop.window('Keldora');
    await desktop.run('xdotool', 'windowactivate', '--sync', window);
    await until('the row to take the focus', () =>
      popover.evaluate((service) => {
        const row = [...document.querySelectorAll<HTMLElement>('.open')].find((open) =>
          open.textContent!.includes(service),
        );
        row?.focus();
        return !!row && document.activeElement === row;
      }, service),
    );
    await popover.settle();
    expect(await priceFaults(popover, `I cancelled ${service}`), 'focused').toEqual([]);
    await inBothLooks(desktop, keldora, popover, `popover-${scale}-focused-row`);

    // By pointer, over the first row with the focus elsewhere.
    const hovered = await popover.evaluate(() => {
      (document.activeElement as HTMLElement | null)?.blur();
      const row = document.querySelector('[data-row]')!;
      const box = row.getBoundingClientRect();
      const zoom = outerWidth / innerWidth;
      return {
        x: Math.round((box.left + box.width / 3) * zoom),
        y: Math.round((box.top + box.height / 2) * zoom),
        label: row.querySelector('.extra button:nth-child(2)')!.ariaLabel!,
      };
    });
    await desktop.run('xdotool', 'mousemove', '--window', window, `${hovered.x}`, `${hovered.y}`);
    await expect.poll(() => popover.evaluate(() => document.querySelector('[data-row]')!.matches(':hover'))).toBe(true);
    await popover.settle();
    expect(await priceFaults(popover, hovered.label), 'hovered').toEqual([]);
    await desktop.screenshot(`popover-${scale}-hovered-row`);

    await until('“I cancelled it” to take the focus', () =>
      popover.evaluate((name) => {
        document.querySelector<HTMLElement>(`[aria-label="${name}"]`)?.focus();
        return document.activeElement?.ariaLabel === name;
      }, `I cancelled ${service}`),
    );
    await desktop.run('xdotool', 'windowactivate', '--sync', window, 'key', 'Return');
    await popover.shows(`${service} cancelled in time.`);
    expect(await popover.text('footer [role=status]')).toBe(`${service} cancelled in time.`);
    await popover.settle();
    expect(await statusFaults(popover), 'the confirmation').toEqual([]);
    await inBothLooks(desktop, keldora, popover, `popover-${scale}-confirmation`);
  });
