// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { sample } from '../sample';
import type { UiState } from '../types';

const posted: { id: number; command: string; args: object }[] = [];
window.webkit = { messageHandlers: { keldora: { postMessage: (text) => void posted.push(JSON.parse(text)) } } };
const { Program } = await import('./program.svelte');

const answer = (result: unknown) => window.__KELDORA_RECEIVE__!({ id: posted.shift()!.id, result } as never);
const state = (trials: UiState['trials']) =>
  ({ today: '2026-12-19', trials, refused: [], settings: { appearance: 'system' } }) as unknown as UiState;
const [figma, canva] = [sample({ id: 1, service: 'Figma' }), sample({ id: 2, service: 'Canva' })];

test('a page that has a state asks only whether it is still the last, and takes another only when not', async () => {
  const program = new Program(async (call) => (await call, true));
  const first = state([figma]);
  program.take(first, 3);

  let caught = program.catchUp();
  expect(posted).toMatchObject([{ command: 'snapshot', args: { since: 3 } }]);
  answer({ version: 3, same: true });
  await caught;
  expect(program.snap).toBe(first);

  // A change was made before the page listened: the answer is the state that it made.
  caught = program.catchUp();
  expect(posted).toMatchObject([{ command: 'snapshot', args: { since: 3 } }]);
  answer({ ...state([figma, canva]), version: 4 });
  await caught;
  expect(program.state).toEqual(state([figma, canva]));

  // Its changes now apply on top of that version.
  program.changed({ version: 5, since: 4, members: { today: '2026-12-20' }, entries: {} });
  expect(program.state.today).toBe('2026-12-20');
  expect(posted).toEqual([]);
});

test('a page without a state asks for the whole of it', async () => {
  const program = new Program(async (call) => (await call, true));
  const caught = program.catchUp();
  expect(posted).toMatchObject([{ command: 'snapshot', args: {} }]);
  answer({ ...state([canva]), version: 7 });
  await caught;
  expect(program.state).toEqual(state([canva]));
});

test('a page that missed one change catches up by it, and by the whole state when it does not fit', async () => {
  const program = new Program(async (call) => (await call, true));
  program.take(state([figma]), 3);

  let caught = program.catchUp();
  answer({ version: 4, since: 3, members: {}, entries: { trials: { put: [{ ...canva }], gone: [] } } });
  await caught;
  expect(program.state.trials.map(({ service }) => service)).toEqual(['Figma', 'Canva']);
  expect(posted).toEqual([]);

  // Another page's answer raced it: the change is from a version that this page doesn't have.
  caught = program.catchUp();
  expect(posted).toMatchObject([{ command: 'snapshot', args: { since: 4 } }]);
  answer({ version: 6, since: 5, members: { today: '2026-12-21' }, entries: {} });
  await Promise.resolve();
  await Promise.resolve();
  expect(posted).toMatchObject([{ command: 'snapshot', args: {} }]);
  answer({ ...state([canva]), version: 6 });
  await caught;
  expect(program.state).toEqual(state([canva]));
});
