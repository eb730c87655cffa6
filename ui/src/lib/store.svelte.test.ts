// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { sample } from './sample';
import type { UiState } from './types';

const posted: { id: number; command: string }[] = [];
window.webkit = { messageHandlers: { keldora: { postMessage: (text) => void posted.push(JSON.parse(text)) } } };
const { pageStore } = await import('./store.svelte');

const receive = (message: unknown) => window.__KELDORA_RECEIVE__!(message as never);
const changed = (payload: unknown) => receive({ event: 'changed', payload });
const state = (trials: UiState['trials']) =>
  ({ today: '2026-12-19', trials, refused: [], settings: { appearance: 'system' } }) as unknown as UiState;
const [figma, canva] = [sample({ id: 1, service: 'Figma' }), sample({ id: 2, service: 'Canva' })];

test('a page follows changes on top of its version, and takes the whole state after one it missed', async () => {
  const started = pageStore.start();
  expect(posted.map(({ command }) => command)).toEqual(['snapshot']);
  receive({ id: posted.pop()!.id, result: { ...state([]), version: 0 } });
  await started;

  changed({ version: 1, state: state([figma]) });
  changed({ version: 2, since: 1, members: {}, entries: { trials: { put: [canva], gone: [] } } });
  expect(pageStore.program.state).toEqual(state([figma, canva]));
  expect(posted).toEqual([]);

  // Version 3 never came: neither 4 nor 5 applies, and the page asks once for the whole state.
  changed({ version: 4, since: 3, members: {}, entries: { trials: { put: [], gone: [1] } } });
  changed({ version: 5, since: 4, members: {}, entries: { trials: { put: [], gone: [2] } } });
  expect(pageStore.program.state).toEqual(state([figma, canva]));
  expect(posted.map(({ command }) => command)).toEqual(['snapshot']);
  receive({ id: posted[0].id, result: { ...state([canva]), version: 5 } });
  await Promise.resolve();
  expect(pageStore.program.state).toEqual(state([canva]));

  changed({ version: 6, since: 5, members: { today: '2026-12-20' }, entries: {} });
  expect(pageStore.program.state).toEqual({ ...state([canva]), today: '2026-12-20' });
  expect(posted).toHaveLength(1);
});
