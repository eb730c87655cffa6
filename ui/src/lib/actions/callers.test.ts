import { expect, test } from 'vitest';

// Views call the program's commands only through the actions, which say a failure in the user's words and give
// the toasts and their Undo: a view that imports the commands itself would skip all three.

/** Every source of the pages, by its path from the package ("/src/main/Main.svelte"). */
const sources = import.meta.glob<string>(['/src/**/*.svelte', '/src/**/*.ts'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

const commands = '/src/lib/api';
/** The actions, and the state's own catch-up, which has no view to answer. */
const mayCall = (path: string) => path.startsWith('/src/lib/actions/') || path === '/src/lib/store/program.svelte.ts';

/** The modules that a source imports or re-exports, statically or not, each as a path from the package. */
function importsOf(path: string, source: string) {
  const named = /\b(?:import|export)\b[^'"`;]*?\bfrom\s*['"]([^'"]+)['"]|\bimport\s*\(?\s*['"]([^'"]+)['"]/g;
  return [...source.matchAll(named)].map(([, from, bare]) => resolve(path, from ?? bare));
}

function resolve(path: string, specifier: string) {
  if (specifier.startsWith('$lib/')) specifier = `/src/lib/${specifier.slice(5)}`;
  else if (!specifier.startsWith('.')) return specifier;
  const parts = specifier.startsWith('/') ? [] : path.split('/').slice(0, -1);
  for (const part of specifier.split('/'))
    if (part === '..') parts.pop();
    else if (part !== '.') parts.push(part);
  return parts.join('/').replace(/\.(ts|js)$/, '');
}

const callsCommands = (path: string, source: string) => importsOf(path, source).includes(commands);

test.each([
  ['/src/main/Main.svelte', "  import { api } from '$lib/api';", true],
  ['/src/lib/store/lists.svelte.ts', "import { api } from '../api';", true],
  ['/src/lib/inboxes.ts', "import { api as commands } from './api.ts';", true],
  ['/src/sheets/inbox/Steps.svelte', "import {\n  api,\n} from '../../lib/api';", true],
  ['/src/island/questions.ts', "const { api } = await import('$lib/api');", true],
  ['/src/lib/words.ts', "export { api } from './api';", true],
  ['/src/list/List.svelte', "import { apiary } from '$lib/apiary';", false],
  ['/src/island/questions.ts', "import { api } from './api';", false],
  ['/src/main/Main.svelte', "import { pageStore } from '$lib/store.svelte';", false],
])('%s: %j calls the commands: %s', (path, source, calls) => {
  expect(callsCommands(path, source)).toBe(calls);
});

test('only the actions call the program’s commands; every view goes through them', () => {
  const callers = Object.entries(sources).filter(([path, source]) => callsCommands(path, source));
  expect(callers.filter(([path]) => !mayCall(path)).map(([path]) => path)).toEqual([]);
  // Read from the real sources: the actions are found calling them, so the search above did see the views.
  expect(callers.map(([path]) => path)).toContain('/src/lib/actions/records.ts');
  expect(Object.keys(sources)).toContain('/src/main/Main.svelte');
});
