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

/** The shown tab (not one on its way out), or the set-up's step. Both take the focus without being a Tab stop. */
export const shownPanel = () =>
  document.querySelector<HTMLElement>('[role=tabpanel]:not([data-leaving]), main[tabindex]');

interface Keeper {
  /** The entry that the shown tab is working on: its card or row comes before the one where the lost one stood. */
  chosen(): number | null;
  /** Told of the entry whose card or row took the focus, so that what it shows can follow. */
  landed(entry: number): void;
}

/** Watches the page for a focus that was lost with what held it, and puts it back in the shown tab. */
export function keepFocus({ chosen, landed }: Keeper): () => void {
  let held: Element | null = null;
  /** Where the last focused card or row stood among its neighbours. */
  let place = -1;

  const noted = on(document, 'focusin', ({ target }) => {
    held = target as Element;
    const entry = held.closest?.('[data-entry]');
    if (entry) place = entriesIn(shownPanel() ?? document).indexOf(entry as HTMLElement);
  });

  function land() {
    const panel = shownPanel();
    if (!panel) return;
    if (awaited && performance.now() < awaited.until) {
      const back = entryIn(panel, awaited.entry);
      if (!back) return;
      awaited = undefined;
      back.focus();
      return landed(Number(back.dataset.entry));
    }
    const entries = entriesIn(panel);
    const entry = chosen();
    const target =
      (entry === null ? null : entryIn(panel, entry)) ??
      (place >= 0 ? entries.at(Math.min(place, entries.length - 1)) : undefined);
    if (!target) return panel.focus();
    target.focus({ preventScroll: true });
    landed(Number(target.dataset.entry));
  }

  const watch = new MutationObserver(() => {
    const lost = document.activeElement === document.body || document.activeElement === null;
    // Nothing had the focus yet, or the person put it on the page itself.
    if (!lost || !held || held.isConnected || document.querySelector('dialog[open]')) return;
    land();
  });
  watch.observe(document.body, { childList: true, subtree: true });

  return () => {
    noted();
    watch.disconnect();
  };
}
