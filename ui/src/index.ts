import '$lib/styles/tokens.css';
import '$lib/styles/base.css';
import '$lib/styles/shared.css';
import { mount } from 'svelte';
import { tabRound } from '$lib/tabRound';
import { keptFrameTold, replaceKeptFrame } from './main/keptFrame';
import { later } from './main/later';

// All three windows load this one document; the address says which of them it is.
const target = document.getElementById('app')!;
const view = new URLSearchParams(location.search).get('view');
tabRound(document);

// Laying a page out in the fallback fonts, and again once Inter has come, takes longer than waiting for it.
const fonts = Promise.race([
  document.fonts.load('1em Inter').catch(() => undefined),
  new Promise((resolve) => setTimeout(resolve, 1000)),
]);

if (view === 'popover' || view === 'island') {
  document.documentElement.classList.add(view);
  const loading = view === 'popover' ? import('./popover/Popover.svelte') : import('./island/Island.svelte');
  Promise.all([loading, fonts]).then(([page]) => mount(page.default, { target }));
} else {
  // Someone who has not set Keldora up yet sees the welcome first, so its script is part of the first frame.
  const first = window.__KELDORA_FIRST__;
  const welcome = first && !first.settings.onboarded ? later.onboarding.fetch() : undefined;
  // The view that was kept at rest shows as the document loads, and the views take its place once it is seen. Their
  // script is fetched and run only then: parsing and running it would hold the kept frame's paint back.
  const views = keptFrameTold().then(() => import('./main/Main.svelte'));
  Promise.all([views, fonts, welcome]).then(([{ default: Main }]) =>
    replaceKeptFrame(target, () => mount(Main, { target })),
  );
}
