import { Later } from '$lib/later.svelte';

/**
 * The views that the first frame doesn't show. Their scripts are fetched once it is painted, so that the page has
 * less to run before it, and none of them waits when it is first opened.
 */
export const later = {
  list: new Later(() => import('../list/List.svelte')),
  settings: new Later(() => import('../settings/Settings.svelte')),
  onboarding: new Later(() => import('../onboarding/Onboarding.svelte')),
  sheets: new Later(() => import('../sheets/SheetHost.svelte')),
};

export function fetchLater(): Promise<unknown> {
  return Promise.allSettled(Object.values(later).map((view) => view.fetch()));
}
