import '$lib/styles/tokens.css';
import '$lib/styles/base.css';
import '$lib/styles/shared.css';
import { mount } from 'svelte';
import Main from './main/Main.svelte';

// All three windows load this one document; the address says which of them it is.
const target = document.getElementById('app')!;
const view = new URLSearchParams(location.search).get('view');

if (view === 'popover' || view === 'island') {
  document.documentElement.classList.add(view);
  const loading = view === 'popover' ? import('./popover/Popover.svelte') : import('./island/Island.svelte');
  loading.then((page) => mount(page.default, { target }));
} else {
  mount(Main, { target });
}
