/** Small behaviours of pointer and keyboard, to attach to an element. */

import { tick } from 'svelte';
import type { Attachment } from 'svelte/attachments';
import { on } from 'svelte/events';
import { shownPanel } from './landing';

/** Buttons inside act once, however fast they are clicked: a second click may hit what the first put there. */
export const swallowRepeatClick: Attachment<HTMLElement> = (container) =>
  on(
    container,
    'click',
    (event) => {
      if (event.detail <= 1) return;
      event.preventDefault();
      event.stopPropagation();
    },
    { capture: true },
  );

export const takesFocus: Attachment<HTMLElement> = (element) => void tick().then(() => element.focus());

/**
 * A pop-up closes on Escape, when the window loses the focus, and on a press outside `area` (itself, unless
 * given). The focus then returns to where it was, or to the row or card of the entry it is `about`.
 */
export function popUp(close: () => void, area = (self: HTMLElement) => self, about?: number): Attachment<HTMLElement> {
  return (self) => {
    const opener = document.activeElement as HTMLElement | null;
    const stops = [
      on(window, 'blur', close),
      on(window, 'pointerdown', ({ target }) => area(self).contains(target as Node) || close(), { capture: true }),
      on(self, 'keydown', (event) => {
        if (event.key !== 'Escape') return;
        event.stopPropagation();
        close();
      }),
      // As it starts to leave, not once it is gone: by then something else may have the focus.
      on(
        self,
        'outrostart',
        () => document.activeElement?.closest('dialog, [role=dialog]:not([inert])') || focusBack(opener, about),
      ),
    ];
    return () => stops.forEach((stop) => stop());
  };
}

/**
 * Puts the focus back where the user was: on `opener` while it is still there (a menu item that opened a sheet is
 * not), else on the row or card of the entry that it was about, else on the shown tab or onboarding step.
 */
export function focusBack(opener: HTMLElement | null, entry?: number) {
  const row = entry === undefined ? null : document.querySelector<HTMLElement>(`[data-entry="${entry}"]`);
  // A sheet opened by a shortcut had no opener but the page itself.
  const place = opener?.isConnected && opener !== document.body ? opener : (row ?? shownPanel());
  place?.focus();
}

/** Up and Down move the focus among `items`. Gives the item that got it. */
export function moveFocus(event: KeyboardEvent, items: HTMLElement[], wrap: boolean) {
  const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
  if (!step) return;
  event.preventDefault();
  const next = items.indexOf(document.activeElement as HTMLElement) + step;
  const item = wrap ? items.at(next % items.length) : items[next];
  item?.focus();
  return item;
}

/** Shows `value` in a field, but never over what is being typed there. */
export function follows(value: () => string | number): Attachment<HTMLInputElement> {
  return (field) => {
    const show = () => (field.value = String(value()));
    const text = String(value());
    if (document.activeElement !== field) field.value = text;
    return on(field, 'blur', show);
  };
}
