import { pageStore, tabs } from '$lib/store.svelte';
import { frame } from './frame.svelte';

export function onShortcut(event: KeyboardEvent) {
  if (undoShortcut(event)) return;
  if (!(event.ctrlKey || event.metaKey) || !pageStore.program.snap?.settings.onboarded) return;
  const action = actionFor(keyOf(event));
  if (!action) return;
  event.preventDefault();
  action();
}

/**
 * The key's letter, or where the key gives no Latin letter, digit or comma (a Cyrillic, Greek or Arabic layout,
 * the digits' row of a French one) what the same key gives on a US keyboard, so that Ctrl+N still adds a trial.
 */
export function keyOf({ key, code }: KeyboardEvent) {
  if (key.length !== 1 || /[a-z\d,]/i.test(key)) return key;
  const latin = /^Key([A-Z])$/.exec(code)?.[1] ?? /^Digit(\d)$/.exec(code)?.[1];
  if (latin) return latin.toLowerCase();
  return code === 'Comma' ? ',' : key;
}

/** Ctrl+Z does what the toast's Undo does, as in every desktop program; in a field it undoes the typing. */
export function undoShortcut(event: KeyboardEvent) {
  const typing = (event.target as Element | null)?.closest?.('input, textarea, select, [contenteditable]');
  if (!(event.ctrlKey || event.metaKey) || event.shiftKey || keyOf(event) !== 'z' || typing) return false;
  if (!pageStore.toasts.toast?.undo) return false;
  event.preventDefault();
  pageStore.toasts.undo();
  return true;
}

function actionFor(key: string) {
  if (key === 'n') return () => pageStore.place.edit(null);
  if (pageStore.place.sheet) return;

  const tab = key === ',' ? 'settings' : tabs[Number(key) - 1];
  if (tab) return () => pageStore.place.show(tab);
  if (key === 'f') return search;

  const step = { ArrowLeft: -1, ArrowRight: 1 }[key];
  const typing = document.activeElement?.matches('input, textarea, select');
  if (step && pageStore.place.tab === 'timeline' && !typing) return () => (frame.page += step);
}

function search() {
  pageStore.place.show('list');
  requestAnimationFrame(() => document.getElementById('search')?.focus());
}
