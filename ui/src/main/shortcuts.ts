import { pageStore, tabs } from '$lib/store.svelte';
import { frame } from './frame.svelte';

export function onShortcut(event: KeyboardEvent) {
  if (!(event.ctrlKey || event.metaKey) || !pageStore.snap?.settings.onboarded) return;
  const action = actionFor(event.key);
  if (!action) return;
  event.preventDefault();
  action();
}

function actionFor(key: string) {
  if (key === 'n') return () => pageStore.edit(null);
  if (pageStore.sheet) return;

  const tab = key === ',' ? 'settings' : tabs[Number(key) - 1];
  if (tab) return () => (pageStore.tab = tab);
  if (key === 'f') return search;

  const step = { ArrowLeft: -1, ArrowRight: 1 }[key];
  const typing = document.activeElement?.matches('input, textarea, select');
  if (step && pageStore.tab === 'timeline' && !typing) return () => (frame.page += step);
}

function search() {
  pageStore.tab = 'list';
  requestAnimationFrame(() => document.getElementById('search')?.focus());
}
