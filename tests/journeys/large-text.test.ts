import { describe, expect } from 'vitest';
import { Keldora, inBothLooks, test, type Desktop, type Page } from './harness';
import { press } from './harness/spoken';

/** What doesn't fit on the shown page: toolbar items that run into each other, and text cut short. */
function misfits(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const named = (element: Element) =>
      (element.textContent?.trim() || element.getAttribute('aria-label') || '').slice(0, 40);
    const found: string[] = [];
    // Words kept for screen readers alone are clipped away.
    // Clipped to nothing, or not shown at all, as what a screen reader alone is told.
    const unseen = (element: Element | null) =>
      !!element && (getComputedStyle(element).clipPath !== 'none' || !element.getClientRects().length);

    const toolbar = [...document.querySelectorAll('.top > :not(.tool), .top .part > *')].map((item) => ({
      item,
      box: item.getBoundingClientRect(),
    }));
    for (const [index, { item, box }] of toolbar.entries())
      for (const { item: other, box: next } of toolbar.slice(index + 1))
        if (
          box.width &&
          next.width &&
          box.left < next.right &&
          next.left < box.right &&
          box.top < next.bottom &&
          next.top < box.bottom
        )
          found.push(`"${named(item)}" runs into "${named(other)}"`);

    // Text in rows, cards and the detail line is cut, or runs over its neighbours, when its box is narrower or
    // lower than what it holds.
    const texts = document.querySelectorAll<HTMLElement>('[role=row] *, .card:not(.clipped) *, .actions *, .top *');
    for (const element of texts) {
      const holdsText = [...element.childNodes].some(
        (node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim(),
      );
      if (
        holdsText &&
        !unseen(element) &&
        (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1)
      )
        found.push(`"${named(element)}" doesn’t fit`);
    }
    // A table's cells: what each shows (its words and icons) stays clear of the next one's and inside the row.
    const extent = (cell: Element) => {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
      const boxes: DOMRect[] = [];
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        // Words kept for screen readers, clipped or hidden, take no room.
        if (unseen(node.parentElement) || !node.parentElement?.getClientRects().length) continue;
        if (node.nodeType === Node.TEXT_NODE ? node.textContent!.trim() : node.nodeName === 'svg')
          boxes.push(
            node.nodeType === Node.TEXT_NODE
              ? range.getBoundingClientRect()
              : (node as Element).getBoundingClientRect(),
          );
      }
      return boxes.length
        ? {
            left: Math.min(...boxes.map((box) => box.left)),
            right: Math.max(...boxes.map((box) => box.right)),
            top: Math.min(...boxes.map((box) => box.top)),
            bottom: Math.max(...boxes.map((box) => box.bottom)),
          }
        : null;
    };
    for (const row of document.querySelectorAll('[role=row]')) {
      const cells = [...row.querySelectorAll('[role=cell], [role=columnheader]')];
      const shown = cells.map((cell) => ({ cell, extent: extent(cell) })).filter(({ extent }) => extent);
      for (const [index, { cell, extent }] of shown.entries()) {
        // A row of two lines goes on from the end of its first to the start of its second.
        const next = shown
          .slice(index + 1)
          .find((other) => other.extent!.top < extent!.bottom && extent!.top < other.extent!.bottom);
        if (next && extent!.right > next.extent!.left + 1)
          found.push(`"${named(cell)}" runs into "${named(next.cell)}"`);
        if (extent!.right > row.getBoundingClientRect().right + 1) found.push(`"${named(cell)}" runs out of its row`);
      }
    }

    // A paragraph squeezed into a narrow column reads one word a line.
    const detail = document.querySelector('.actions p');
    if (detail && detail.getBoundingClientRect().width < 240) found.push('the detail line is squeezed');
    return found;
  });
}

/** Goes to a tab by its shortcut: under the webview's zoom, a driver's click can miss. */
async function open(desktop: Desktop, keldora: Keldora, tab: string): Promise<void> {
  const key = ['Timeline', 'List', 'Settings'].indexOf(tab) + 1;
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', `ctrl+${key}`);
  await expect
    .poll(() => keldora.main.evaluate(() => document.querySelector('[role=tab][aria-selected=true]')?.textContent))
    .toContain(tab);
  await keldora.main.settle();
}

describe('Large Text on a small screen', () => {
  test.scoped({ screen: '1280x800' });

  // The desktop's Large Text raises the screen's font resolution, as this does.
  for (const scale of [1.25, 1.5])
    test(`at ${scale} times, every page lays out without overlap or cut text`, async ({ desktop }) => {
      const keldora = await Keldora.start(desktop, ['--demo'], { GDK_DPI_SCALE: String(scale) });
      await keldora.main.settle();
      const fontScale = await keldora.main.evaluate(() => outerWidth / innerWidth);
      expect(fontScale).toBeGreaterThan(1.15);

      for (const tab of ['Timeline', 'List', 'Settings']) {
        await open(desktop, keldora, tab);
        expect(await misfits(keldora.main), tab).toEqual([]);
        for (const appearance of ['light', 'dark']) {
          await keldora.set({ appearance });
          await keldora.main.settle();
          await desktop.screenshot(`large-text-${scale}-${tab}-${appearance}`);
        }
        await keldora.set({ appearance: 'system' });
      }
    });
});

/**
 * The words that run out of their row, cell or card, and those cut short without the whole text in a tooltip. A cut
 * text is clipped by its own box and ends in an ellipsis.
 */
function spills(page: Page, holders: string): Promise<string[]> {
  return page.evaluate((holders) => {
    const found: string[] = [];
    for (const holder of document.querySelectorAll(holders)) {
      const room = holder.getBoundingClientRect();
      for (const element of holder.querySelectorAll<HTMLElement>('*')) {
        const text = [...element.childNodes].find(
          (node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim(),
        );
        // Text that is not shown, such as what a screen reader alone is told, takes no room.
        if (!text || !element.getClientRects().length || getComputedStyle(element).clipPath !== 'none') continue;
        const whole = element.textContent!.trim();
        const range = document.createRange();
        range.selectNodeContents(text);
        const words =
          getComputedStyle(element).overflowX !== 'visible'
            ? element.getBoundingClientRect()
            : range.getBoundingClientRect();
        if (words.left < room.left - 1 || words.right > room.right + 1) found.push(`"${whole.slice(0, 24)}" runs out`);
        if (element.scrollWidth > element.clientWidth + 1) {
          if (getComputedStyle(element).textOverflow !== 'ellipsis') found.push(`"${whole.slice(0, 24)}" is cut off`);
          if (element.title !== whole) found.push(`"${whole.slice(0, 24)}" has no tooltip`);
        }
      }
    }
    return found;
  }, holders);
}

describe('Long names', () => {
  test.scoped({ screen: '1280x800' });

  const long = 'Bundesliga-Saisonabonnementverlängerungsbenachrichtigungsdienst';
  for (const scale of [1, 1.5])
    test(`at ${scale} times, a long one-word name stays inside the popover's row, its card and the list`, async ({
      desktop,
    }) => {
      const keldora = await Keldora.start(desktop, ['--demo', '--popover'], { GDK_DPI_SCALE: String(scale) });
      await keldora.addTrial(long, 0);
      const popover = await keldora.page('popover');
      await popover.shows(long);
      await popover.settle();
      expect(await spills(popover, '.row'), 'popover').toEqual([]);
      if (scale === 1.5) await inBothLooks(desktop, keldora, popover, 'long-name-popover');
      await desktop.run('xdotool', 'key', 'Escape');
      await expect.poll(() => desktop.windows('Keldora')).toHaveLength(1);

      await keldora.main.shows(long);
      expect(await spills(keldora.main, '.card, .actions'), 'timeline').toEqual([]);
      await open(desktop, keldora, 'List');
      // Found by name, whatever the window's height leaves of the list.
      await keldora.main.type('#search', 'Bundesliga');
      await keldora.main.shows(long);
      expect(await spills(keldora.main, '[role=cell]'), 'list').toEqual([]);
      if (scale === 1.5) await inBothLooks(desktop, keldora, keldora.main, 'long-name-list');
    });
});

/** The texts and buttons that lie partly outside the window, or are cut short. */
function hidden(page: Page, selector: string): Promise<string[]> {
  return page.evaluate((selector) => {
    const found: string[] = [];
    for (const element of document.querySelectorAll<HTMLElement>(selector)) {
      const box = element.getBoundingClientRect();
      const name = (element.textContent?.trim() || element.getAttribute('aria-label') || '').slice(0, 40);
      if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5)
        found.push(`"${name}" is outside the window`);
      if (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1)
        found.push(`"${name}" is cut short`);
    }
    return found;
  }, selector);
}

describe('Large Text in the island and the popover', () => {
  test.scoped({ screen: '1280x800' });

  test('both grow with the text, a larger choice shows larger, and all they hold is in view', async ({ desktop }) => {
    const seen = new Map<number, { main: number; island: number; popover: number }>();
    for (const scale of [1.25, 1.5, 2]) {
      const env = { GDK_DPI_SCALE: String(scale) };
      const reminded = await Keldora.start(desktop, ['--demo', '--island'], env);
      const islandWindow = await desktop.window('Keldora reminder');
      const island = await reminded.page('island');
      await island.shows('takes');
      await island.settle();
      await expect.poll(async () => (await desktop.geometry(islandWindow)).height).toBeGreaterThan(150);
      // The heading names the price.
      expect(await island.text('h1')).toMatch(/takes €\d/);
      expect(await hidden(island, '.box, h1, p, button'), `island at ${scale}`).toEqual([]);
      const main = await reminded.main.evaluate(() => outerWidth / innerWidth);
      const { width: islandWidth } = await desktop.geometry(islandWindow);
      await inBothLooks(desktop, reminded, island, `large-text-${scale}-island`);
      await reminded.quit();

      const clicked = await Keldora.start(desktop, ['--demo', '--hidden', '--popover'], env);
      const popoverWindow = await desktop.window('Keldora');
      const popover = await clicked.page('popover');
      await popover.shows('Cancel next');
      await popover.settle();
      expect(
        await hidden(popover, 'main, h1, .row, .row .cut, .cost, footer, footer > *'),
        `popover at ${scale}`,
      ).toEqual([]);
      const { height: popoverHeight } = await desktop.geometry(popoverWindow);
      await inBothLooks(desktop, clicked, popover, `large-text-${scale}-popover`);
      await clicked.quit();
      seen.set(scale, { main, island: islandWidth, popover: popoverHeight });
    }

    const [smaller, larger, largest] = [seen.get(1.25)!, seen.get(1.5)!, seen.get(2)!];
    expect(larger.main).toBeGreaterThan(smaller.main * 1.01);
    expect(larger.island).toBeGreaterThan(smaller.island * 1.1);
    expect(larger.popover).toBeGreaterThan(smaller.popover * 1.1);
    // Twice the size where the screen holds it.
    expect(largest.island / larger.island).toBeCloseTo(2 / 1.5, 2);
    expect(largest.popover).toBeGreaterThan(larger.popover * 1.2);
  });
});

/**
 * What can't be brought into view: each tab, button, field, heading and row, scrolled to as the keyboard would, lies
 * inside the window and inside every box that clips it.
 */
function outOfReach(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    const selector = '[role=tab], button, input, h1, h2, .line, [role=row], .card';
    for (const element of document.querySelectorAll<HTMLElement>(selector)) {
      if (!element.getClientRects().length || element.closest('[inert], [data-leaving]')) continue;
      element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const box = element.getBoundingClientRect();
      const name = (element.textContent?.trim() || element.getAttribute('aria-label') || element.tagName).slice(0, 40);
      const rooms = [new DOMRect(0, 0, innerWidth, innerHeight)];
      for (let holder = element.parentElement; holder; holder = holder.parentElement)
        if (getComputedStyle(holder).overflow !== 'visible') rooms.push(holder.getBoundingClientRect());
      // A box wider or taller than its room is scrolled through instead.
      const within = (start: number, end: number, roomStart: number, roomEnd: number) =>
        end - start > roomEnd - roomStart
          ? start < roomEnd && end > roomStart
          : start >= roomStart - 1 && end <= roomEnd + 1;
      const shown = (room: DOMRect) =>
        within(box.left, box.right, room.left, room.right) && within(box.top, box.bottom, room.top, room.bottom);
      if (!rooms.every(shown)) found.push(`"${name}" can’t be brought into view`);
    }
    document.getElementById('app')!.scrollTo(0, 0);
    return found;
  });
}

/** The settings that, reached by the keyboard, stand under the tab bar or in the fade below it. */
function underTabBar(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    const controls = document.querySelectorAll<HTMLElement>('[role=tabpanel] :is(button, input, summary, a)');
    // From the last up, as Shift+Tab goes, so that each one scrolls its area back up to it.
    for (const control of [...controls].reverse()) {
      if (!control.getClientRects().length) continue;
      control.focus();
      const tabBar = document.querySelector('[role=tablist]')!.getBoundingClientRect();
      const scroller = control.closest('.scrolls')!.getBoundingClientRect();
      const { top } = control.getBoundingClientRect();
      if (top < Math.max(tabBar.bottom, scroller.top + 24) - 1)
        found.push(`"${(control.textContent?.trim() || control.ariaLabel || '').slice(0, 40)}" is under the tab bar`);
    }
    return found;
  });
}

/**
 * What would take the page sideways: a box that scrolls that way, and anything shown that reaches past the page's right
 * edge. What a box clips off is not shown; the box itself is measured instead.
 */
function sideways(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found = [document.documentElement, document.getElementById('app')!]
      // A page a fraction of a pixel wide rounds its two widths apart.
      .filter((box) => box.scrollWidth > box.clientWidth + 1)
      .map((box) => `${box.id || box.tagName} is ${box.scrollWidth} wide in ${box.clientWidth}`);
    const edge = document.documentElement.clientWidth;
    for (const element of document.querySelectorAll('body *')) {
      const box = element.getBoundingClientRect();
      // Words kept for screen readers alone are clipped to nothing.
      if (!box.width || getComputedStyle(element).clipPath !== 'none') continue;
      let right = box.right;
      for (let holder = element.parentElement; holder; holder = holder.parentElement)
        if (getComputedStyle(holder).overflowX !== 'visible')
          right = Math.min(right, holder.getBoundingClientRect().right);
      if (right > edge + 1) {
        const name = (element.getAttribute('aria-label') || element.textContent?.trim() || element.tagName).slice(
          0,
          40,
        );
        found.push(`"${name}" reaches ${Math.round(right - edge)}px past the edge`);
      }
    }
    return found;
  });
}

/** What a tab shows over itself: the timeline's calendar, the Add sheet and the editor. Each comes with a way to close it. */
const overlays: [string, (desktop: Desktop, keldora: Keldora) => Promise<void>][] = [
  [
    'Calendar',
    async (desktop, keldora) => {
      await open(desktop, keldora, 'Timeline');
      await keldora.main.evaluate(() => document.querySelector<HTMLElement>('[aria-label$="go to a day"]')!.click());
      await expect
        .poll(() => keldora.main.evaluate(() => !!document.querySelector('[role=dialog], dialog[open]')))
        .toBe(true);
    },
  ],
  [
    'Add',
    async (desktop, keldora) => {
      await press(desktop, 'ctrl+n');
      await keldora.main.shows('Add trial');
    },
  ],
  [
    'Editor',
    async (desktop, keldora) => {
      await open(desktop, keldora, 'List');
      await keldora.main.evaluate(() => document.querySelector<HTMLElement>('[role=row][data-entry]')!.focus());
      await press(desktop, 'Return');
      await keldora.main.shows('Edit trial');
    },
  ],
];

/** The names of the Tab stops from a list's first row on: the row, then the buttons in it. */
async function rowStops(desktop: Desktop, keldora: Keldora): Promise<(string | null)[]> {
  await keldora.main.evaluate(() => document.querySelector<HTMLElement>('[role=row][data-entry]')!.focus());
  const names = [];
  for (const _ of [0, 1, 2]) {
    names.push(await keldora.main.evaluate(() => document.activeElement!.getAttribute('aria-label')));
    await press(desktop, 'Tab');
  }
  return names;
}

/** How many screen pixels the main page gives one of its own. */
const drawnScale = (keldora: Keldora) => keldora.main.evaluate(() => outerWidth / innerWidth);

for (const screen of ['1024x600', '1280x800'])
  describe(`Text as large as asked on ${screen}`, () => {
    test.scoped({ screen });

    test('at 1.5 and 2 times, the pages are drawn that much larger than at 1, scroll only up and down, and all they hold can be reached', async ({
      desktop,
    }) => {
      const drawn = new Map<number, number>();
      for (const scale of [1, 1.5, 2]) {
        const keldora = await Keldora.start(desktop, ['--demo'], { GDK_DPI_SCALE: String(scale) });
        await keldora.main.settle();
        drawn.set(scale, await drawnScale(keldora));
        for (const tab of ['Timeline', 'List', 'Settings']) {
          await open(desktop, keldora, tab);
          expect(await misfits(keldora.main), `${tab} at ${scale}`).toEqual([]);
          expect(await sideways(keldora.main), `${tab} at ${scale}`).toEqual([]);
          // Pictures of the page at rest, before the checks below scroll it.
          if (scale === 2 && screen === '1280x800')
            await inBothLooks(desktop, keldora, keldora.main, `text-2-${screen}-${tab}`);
          expect(await outOfReach(keldora.main), `${tab} at ${scale}`).toEqual([]);
          if (tab === 'Settings') expect(await underTabBar(keldora.main), `at ${scale}`).toEqual([]);
        }
        for (const [overlay, show] of overlays) {
          await show(desktop, keldora);
          await keldora.main.settle();
          expect(await sideways(keldora.main), `${overlay} at ${scale}`).toEqual([]);
          if (scale === 2 && screen === '1280x800')
            await inBothLooks(desktop, keldora, keldora.main, `text-2-${screen}-${overlay}`);
          await press(desktop, 'Escape');
          await expect
            .poll(() => keldora.main.evaluate(() => !document.querySelector('[role=dialog], dialog[open]')))
            .toBe(true);
        }
        // However a row lays itself out, it is read and reached in the same order.
        await open(desktop, keldora, 'List');
        expect(await rowStops(desktop, keldora), `at ${scale}`).toEqual([
          'Figma Professional',
          'Add a category to Figma Professional',
          'Actions for Figma Professional',
        ]);
        await keldora.quit();
      }
      // Never drawn smaller than usual, whatever the screen.
      expect(drawn.get(1)).toBeCloseTo(1, 2);
      expect(drawn.get(1.5)! / drawn.get(1)!).toBeCloseTo(1.5, 2);
      expect(drawn.get(2)! / drawn.get(1)!).toBeCloseTo(2, 2);
    });
  });
