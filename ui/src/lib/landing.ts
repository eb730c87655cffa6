/**
 * Where the focus goes when what held it leaves the page: a card that was kept or cancelled, a toast's Undo, a step
 * of the set-up that ended. Without this the browser drops the focus on the document, and the next Tab starts again
 * at the top of the window.
 */

import { on } from 'svelte/events';

/** The entry whose card or row takes the focus once it shows, such as one that Undo brings back. */
let awaited: { entry: number; until: number } | undefined;

const awaitedFor = 2000;

export function landOnEntry(entry: number) {
  awaited = { entry, until: performance.now() + awaitedFor };
}

const entriesIn = (place: ParentNode) => [...place.querySelectorAll<HTMLElement>('[data-entry]')];
const entryIn = (place: ParentNode, entry: number) => place.querySelector<HTMLElement>(`[data-entry="${entry}"]`);
/** The entry's own control: itself, or the one of the row whose further buttons hold the focus. */
const entryOf = (element: Element) =>
  element.closest?.('[data-entry]') ?? element.closest?.('[data-row]')?.querySelector('[data-entry]');

/** The shown tab (not one on its way out), or the set-up's step. Both take the focus without being a Tab stop. */
export const shownPanel = () =>
  document.querySelector<HTMLElement>('[role=tabpanel]:not([data-leaving]), main[tabindex]');

/** The awaited entry's card or row, once it shows in `panel`. */
function arrived(panel: ParentNode | null) {
  if (!awaited || performance.now() > awaited.until) awaited = undefined;
  return awaited && panel ? entryIn(panel, awaited.entry) : null;
}

/**
 * Puts the focus on the awaited entry, such as a trial just added, when its card or row shows in the shown tab.
 * False when there is none to go to.
 */
export function landOnAwaited(): boolean {
  const back = arrived(shownPanel());
  if (!back) return false;
  awaited = undefined;
  back.focus();
  return true;
}

interface Keeper {
  /** The entry that the shown tab is working on: its card or row comes before the one where the lost one stood. */
  chosen(): number | null;
  /** Told of the entry whose card or row took the focus, so that what it shows can follow. */
  landed(entry: number): void;
  /** Where the entries are: the shown tab, unless given. Without a focus of its own, its first control takes it. */
  panel?: () => HTMLElement | null;
}

/** Watches the page for a focus that was lost with what held it, and puts it back in the shown tab. */
export function keepFocus({ chosen, landed, panel: panelOf = shownPanel }: Keeper): () => void {
  let held: Element | null = null;
  /** Where the last focused card or row stood among its neighbours. */
  let place = -1;

  const noted = on(document, 'focusin', ({ target }) => {
    held = target as Element;
    const entry = entryOf(held);
    if (entry) place = entriesIn(panelOf() ?? document).indexOf(entry as HTMLElement);
  });

  function land(panel: HTMLElement) {
    const entries = entriesIn(panel);
    const entry = chosen();
    const target =
      (entry === null ? null : entryIn(panel, entry)) ??
      (place >= 0 ? entries.at(Math.min(place, entries.length - 1)) : undefined);
    if (target) {
      target.focus({ preventScroll: true });
      return landed(Number(target.dataset.entry));
    }
    if (panel.hasAttribute('tabindex')) return panel.focus();
    panel.querySelector<HTMLElement>('button, a[href], input, select, textarea, [tabindex="0"]')?.focus();
  }

  const watch = new MutationObserver(() => {
    if (document.querySelector('dialog[open]')) return;
    const panel = panelOf();
    // Undo, or Ctrl+Z from anywhere, brings an entry back: the focus goes to it, wherever it was.
    const back = arrived(panel);
    if (back) {
      awaited = undefined;
      back.focus();
      return landed(Number(back.dataset.entry));
    }
    const lost = document.activeElement === document.body || document.activeElement === null;
    // Nothing had the focus yet, or the person put it on the page itself.
    if (!lost || !held || held.isConnected || !panel) return;
    // The entry that is awaited is still on its way.
    if (awaited) return;
    land(panel);
  });
  watch.observe(document.body, { childList: true, subtree: true });

  return () => {
    noted();
    watch.disconnect();
  };
}
