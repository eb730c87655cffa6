/**
 * Tab and Shift+Tab go round the controls of what is in front, the open sheet or else the whole page, from the last
 * back to the first. Left to itself, the web view gives one Tab past the last control to the sheet or the window,
 * where a screen reader has nothing to say.
 */

import { on } from 'svelte/events';

const candidates = 'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable]';

/** Whether Tab stops at the element: it takes the focus, is drawn, and is not shut off behind a sheet. */
function isStop(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || element.matches(':disabled') || element.closest('[inert]')) return false;
  if (!element.getClientRects().length || getComputedStyle(element).visibility === 'hidden') return false;
  // Of a group of radio buttons, Tab stops only at the chosen one, or at the first while none is.
  if (element instanceof HTMLInputElement && element.type === 'radio' && element.name) {
    const group = [
      ...(element.form ?? element.ownerDocument).querySelectorAll<HTMLInputElement>(
        `input[type=radio][name="${CSS.escape(element.name)}"]`,
      ),
    ];
    return element.checked || (!group.some(({ checked }) => checked) && group[0] === element);
  }
  return true;
}

/** The Tab stops of `scope` in the order that Tab takes them; no control here takes a place of its own in it. */
export function tabStops(scope: ParentNode): HTMLElement[] {
  return [...scope.querySelectorAll<HTMLElement>(candidates)].filter(isStop);
}

/** The open sheet in front, or else the page. Sheets alone are drawn as dialogs, and each shuts off what is behind. */
const inFront = (page: Document): ParentNode => [...page.querySelectorAll('dialog[open]')].at(-1) ?? page;

/** Makes Tab go round in `page`; gives the function that stops it. */
export function tabRound(page: Document): () => void {
  return on(page, 'keydown', (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const stops = tabStops(inFront(page));
    const [first, last] = event.shiftKey ? [stops.at(-1), stops[0]] : [stops[0], stops.at(-1)];
    const active = page.activeElement;
    // From the last stop, and from the sheet or page itself, which hold the focus only when no control does.
    if (!first || (active !== last && active !== page.body && !active?.matches('dialog'))) return;
    event.preventDefault();
    first.focus();
  });
}
