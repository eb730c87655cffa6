// @vitest-environment happy-dom
import { sample } from '$lib/sample';
import { show } from '$lib/shown';
import { pageStore } from '$lib/store.svelte';
import { expect, test, vi } from 'vitest';
import Card from './Card.svelte';

const entry = sample({ id: 4, kind: 'trial', service: 'Figma Professional' });

function card() {
  const handlers = { onmenu: vi.fn(), onkeymenu: vi.fn() };
  const place = { kind: 'card', lead: 0, x: 0, width: 230, clipped: false, opacity: 1 } as const;
  show(Card, { entry, place, chosen: false, ...handlers });
  return { button: document.querySelector('button')!, ...handlers };
}

const key = (key: string, more: KeyboardEventInit = {}) =>
  new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...more });

test('Return on a card opens its editor', () => {
  const { button } = card();
  button.dispatchEvent(key('Enter'));
  expect(pageStore.place.sheet).toEqual({ kind: 'trial', trial: entry });
  pageStore.place.closeSheet();
});

test.each([
  ['the menu key', key('ContextMenu')],
  ['Shift+F10', key('F10', { shiftKey: true })],
])('%s opens the actions menu under the card, once', (_, pressed) => {
  const { button, onmenu, onkeymenu } = card();
  button.dispatchEvent(pressed);
  // The browser's own context click for the same key.
  button.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
  expect(onkeymenu).toHaveBeenCalledExactlyOnceWith(button);
  expect(onmenu).not.toHaveBeenCalled();
  expect(pageStore.place.selected).toBe(4);
});
