// @vitest-environment happy-dom
import { sample } from '$lib/sample';
import type { UiState } from '$lib/types';
import { beforeEach, expect, test, vi } from 'vitest';
import { keepFrame, keptFrameTold, replaceKeptFrame, showAtDocumentStart, showKeptFrame } from './keptFrame';

const state = (service = 'Figma', notifications = 'allowed') =>
  ({
    demo: false,
    today: '2026-12-19',
    now: '2026-12-19T10:00:00',
    notifications,
    trials: [sample({ service })],
    refused: [],
    settings: { appearance: 'dark' },
  }) as unknown as UiState;

const view = '<div class="window"><button>Figma</button><input placeholder="Search"></div>';
let target: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="app"></div><p id="after">after</p>';
  target = document.getElementById('app')!;
  delete document.documentElement.dataset.theme;
});

/** What the page keeps of `html` drawn from `drawn`, as the next start is handed it. */
async function kept(drawn: UiState, html = view) {
  target.innerHTML = html;
  let frame = '';
  await keepFrame(drawn, async (text) => void (frame = text));
  target.replaceChildren();
  return frame;
}

/** Starts a document with `frame` (and `picture`) kept, as the program does, and gives the place that it shows them in. */
async function startWith(first: UiState, frame: string, picture?: string) {
  window.__KELDORA_FIRST__ = first;
  window.__KELDORA_FRAME__ = frame;
  window.__KELDORA_FRAME_PICTURE__ = picture;
  delete window.__KELDORA_FRAME_TOLD__;
  document.body.replaceChildren();

  showAtDocumentStart();
  const place = Object.assign(document.createElement('div'), { id: 'app' });
  document.body.append(place);
  await Promise.resolve();
  return place;
}

test('the view kept at rest comes back before the views, out of reach, and they take its place in one step', async () => {
  window.__KELDORA_FRAME__ = await kept(state('Figma', 'allowed'));
  // Notifications not yet heard of at the start show as allowed ones do, and no view shows the warnings given.
  const warned = { ...state('Figma', 'unavailable'), trials: [{ ...sample(), warned_for: '2026-12-31' }] };
  expect(await showKeptFrame(target, warned as UiState)).toBe(true);
  expect(target.innerHTML).toBe(view);
  expect(target.inert).toBe(true);
  expect(document.documentElement.dataset.theme).toBe('dark');
  expect(window.__KELDORA_FRAME__).toBeUndefined();

  replaceKeptFrame(target, () => target.append(Object.assign(document.createElement('main'), { id: 'live' })));
  expect(target.innerHTML).toBe('<main id="live"></main>');
  expect(target.inert).toBe(false);
});

test('a frame of another state, another window or a damaged file is not shown', async () => {
  const frame = await kept(state());
  const following = { ...state(), settings: { appearance: 'system' } } as UiState;
  const followed = await kept(following);
  const { innerWidth, matchMedia } = window;
  const dark = (query: string) => ({ matches: query === '(prefers-color-scheme: dark)' }) as MediaQueryList;
  const cases: [string, string | undefined, UiState | null, () => void][] = [
    ['the system turned dark', followed, following, () => Object.assign(window, { matchMedia: dark })],
    ['another record', frame, state('Canva'), () => {}],
    ['the record refused', frame, { ...state(), trials: [], refused: state().trials }, () => {}],
    ['notifications refused', frame, state('Figma', 'denied'), () => {}],
    ['a wider window', frame, state(), () => Object.assign(window, { innerWidth: innerWidth + 100 })],
    ['no state', frame, null, () => {}],
    ['cut short', frame.slice(0, -10), state(), () => {}],
    ['no text', JSON.stringify({ key: JSON.parse(frame).key }), state(), () => {}],
    ['no object', '"<p>Figma</p>"', state(), () => {}],
    ['nothing kept', undefined, state(), () => {}],
  ];
  for (const [what, text, first, change] of cases) {
    window.__KELDORA_FRAME__ = text;
    change();
    expect(await showKeptFrame(target, first), what).toBe(false);
    expect(target.childNodes, what).toHaveLength(0);
    expect(target.inert, what).toBe(false);
    Object.assign(window, { innerWidth, matchMedia });
  }
});

test('a hostile frame with the right key runs nothing, and no tag in it reaches beyond it', async () => {
  const { key } = JSON.parse(await kept(state()));
  const html =
    '<img src="/x.png" onerror="alert(1)"><script>alert(2)</script><a href=" javascript:alert(3)">Figma</a>' +
    '<iframe src="/"></iframe><base href="https://example.com/"><input autofocus onfocus="alert(4)"><textarea>';
  window.__KELDORA_FRAME__ = JSON.stringify({ key, html });
  expect(await showKeptFrame(target, state())).toBe(true);

  expect(target.querySelectorAll('script, iframe, base')).toHaveLength(0);
  const attributes = [...target.querySelectorAll('*')].flatMap((element) => element.getAttributeNames());
  expect(attributes).toEqual(['src']);
  expect(target.querySelector('a')?.textContent).toBe('Figma');
  expect(document.getElementById('after')?.textContent).toBe('after');
});

test('as the document loads, a frame that fits is shown once its place is parsed, and its paint is told once', async () => {
  const frame = await kept(state());
  const cases: [string, UiState, boolean][] = [
    ['the same state', state(), true],
    ['another state', state('Canva'), false],
  ];
  for (const [what, first, shown] of cases) {
    const told: string[] = [];
    Object.assign(window, {
      webkit: { messageHandlers: { keldora: { postMessage: (text: string) => told.push(text) } } },
    });
    const place = await startWith(first, frame);
    expect(place.innerHTML, what).toBe(shown ? view : '');
    expect(await keptFrameTold(), what).toBe(shown);
    const ready = { id: 0, command: 'ready', args: { painted: true } };
    expect(
      told.map((text) => JSON.parse(text)),
      what,
    ).toEqual(shown ? [ready] : []);
  }
  delete window.webkit;
});

test('a picture of the kept frame takes its place once decoded, and the frame stands in when it is not', async () => {
  const frame = await kept(state());
  const picture = 'data:image/jpeg;base64,/9j/4AAQ';
  const cases: [string, string, boolean, string][] = [
    ['a picture', picture, true, 'IMG'],
    ['one that will not decode', picture, false, 'DIV'],
    ['an address of something else', 'https://example.com/frame.jpg', true, 'DIV'],
  ];
  for (const [what, address, decodes, shown] of cases) {
    const decode = vi
      .spyOn(HTMLImageElement.prototype, 'decode')
      .mockImplementation(() => (decodes ? Promise.resolve() : Promise.reject(new Error('not a picture'))));
    const place = await startWith(state(), frame, address);
    expect(await keptFrameTold(), what).toBe(true);
    expect(place.children[0]?.tagName, what).toBe(shown);
    if (shown === 'IMG') expect(place.querySelector('img')?.src, what).toBe(picture);
    expect(place.inert, what).toBe(true);
    expect(window.__KELDORA_FRAME_PICTURE__, what).toBeUndefined();
    decode.mockRestore();
  }
});

test('the demo keeps the frame of the state that it started from, and no other', async () => {
  const start = { ...state(), demo: true } as UiState;
  window.__KELDORA_FIRST__ = start;
  vi.resetModules();
  const fresh = await import('./keptFrame');
  delete window.__KELDORA_FIRST__;

  const cases: [string, UiState, boolean][] = [
    ['as it started', start, true],
    ['changed since', { ...start, trials: [] }, false],
  ];
  for (const [what, drawn, keeps] of cases) {
    target.innerHTML = view;
    let frame = '';
    await fresh.keepFrame(drawn, async (text) => void (frame = text));
    expect(frame !== '', what).toBe(keeps);
  }
});
