import type { UiState } from '$lib/types';

declare global {
  interface Window {
    /** The main window's first view as this page last drew it at rest, handed in as text before the script runs. */
    __KELDORA_FRAME__?: string;
    /** A picture of that frame, taken as it was kept, as a data address; absent when none was taken. */
    __KELDORA_FRAME_PICTURE__?: string;
    /** Whether the kept frame, shown as the document loaded, was painted and told of. */
    __KELDORA_FRAME_TOLD__?: Promise<boolean>;
  }
}

/** Set by the build: which build of the pages this is. */
declare const __PAGES_BUILD__: string;

/** Whether the page's first frame was a kept one, already painted and told of. */
export const keptFrame = { painted: false };

/** The demo's state as it started, which is small; the views take it from the window and free it there. */
const demoStart = window.__KELDORA_FIRST__?.demo ? window.__KELDORA_FIRST__ : undefined;

/** What can run, load or navigate; a kept frame that holds any of it was not written by this page. */
const active = 'script,style,link,meta,base,iframe,frame,frameset,object,embed,form,template,noscript,audio,video';
const activeAttribute = /^(on|srcset$|formaction$|action$|autofocus$)/i;
const activeAddress = /^\s*(javascript|vbscript|data):/i;

/** What the pages never show, and so aren't sent again when it alone changes: an entry's warnings given. */
const unshown = new Set(['warned_for', 'warned_at']);

/**
 * A frame holds what its state showed when it was drawn, in the build that drew it, in a window of the same size:
 * every other frame would jump when the views take over. The record clock moves at every start, and the views
 * read their own clock. The first state is built before the program has heard whether notifications can be
 * shown, which the first view tells only when they are refused or not yet asked for. A picture of the frame holds
 * the system's appearance that the frame followed.
 */
export function keyOf(state: UiState): string {
  const { notifications, trials, refused, ...rest } = state;
  const shown = {
    ...rest,
    now: state.demo ? state.now : null,
    notifications: notifications === 'denied' || notifications === 'unasked' ? notifications : null,
    dark: state.settings.appearance === 'system' ? matchMedia('(prefers-color-scheme: dark)').matches : null,
  };
  const digest = new Digest().add(JSON.stringify([__PAGES_BUILD__, innerWidth, innerHeight, devicePixelRatio, shown]));
  // Entry by entry: one text of thousands of records would take the page's memory as high as the records do.
  const leaveOut = (key: string, value: unknown) => (unshown.has(key) ? undefined : value);
  for (const entries of [trials, refused]) {
    digest.add('[');
    for (const entry of entries) digest.add(JSON.stringify(entry, leaveOut));
  }
  return digest.done();
}

/**
 * 53 bits of the texts added, in two lanes of 32, at once: quitting waits for no promise. No secret rests on it; a
 * frame that someone else wrote runs nothing whatever it shows.
 */
class Digest {
  #first = 0xdeadbeef;
  #second = 0x41c6ce57;

  add(text: string) {
    for (let at = 0; at < text.length; at++) {
      const code = text.charCodeAt(at);
      this.#first = Math.imul(this.#first ^ code, 2654435761);
      this.#second = Math.imul(this.#second ^ code, 1597334677);
    }
    return this;
  }

  done(): string {
    let [first, second] = [this.#first, this.#second];
    first = Math.imul(first ^ (first >>> 16), 2246822507) ^ Math.imul(second ^ (second >>> 13), 3266489909);
    second = Math.imul(second ^ (second >>> 16), 2246822507) ^ Math.imul(first ^ (first >>> 13), 3266489909);
    return (4294967296 * (2097151 & second) + (first >>> 0)).toString(36);
  }
}

function cleanse(frame: DocumentFragment) {
  for (const element of frame.querySelectorAll(active)) element.remove();
  for (const element of frame.querySelectorAll('*'))
    for (const { name, value } of [...element.attributes])
      if (activeAttribute.test(name) || activeAddress.test(value)) element.removeAttribute(name);
}

/** The kept frame's view, when it shows `first`; it is taken from the window either way. */
function keptView(first: UiState | null | undefined): string | null {
  const text = window.__KELDORA_FRAME__;
  delete window.__KELDORA_FRAME__;
  if (!text || !first || document.hidden) return null;
  try {
    const kept: unknown = JSON.parse(text);
    if (typeof kept !== 'object' || kept === null || !('key' in kept) || !('html' in kept)) return null;
    if (typeof kept.html !== 'string' || kept.key !== keyOf(first)) return null;
    return kept.html;
  } catch {
    return null;
  }
}

/** Puts what stands in for the views in `target`, where it can't be used, focused or read aloud. */
function standIn(target: HTMLElement, first: UiState, content: Node) {
  target.inert = true;
  target.setAttribute('aria-hidden', 'true');
  target.replaceChildren(content);
  const { dataset } = document.documentElement;
  if (first.settings.appearance === 'system') delete dataset.theme;
  else dataset.theme = first.settings.appearance;
}

/** Shows the view `html` in `target`, parsed apart from the document, where nothing in it runs. */
function showView(target: HTMLElement, first: UiState, html: string) {
  const parsed = document.createElement('template');
  // A tag left open closes at the template's end.
  parsed.innerHTML = html;
  cleanse(parsed.content);
  standIn(target, first, parsed.content);
}

/**
 * Shows the kept frame in `target` when it shows `first`, and gives whether it did. It can't be used, focused or
 * read aloud: the views that take its place are, a moment later.
 */
export function showKeptFrame(target: HTMLElement, first: UiState | null | undefined): boolean {
  const html = keptView(first);
  if (html === null || !first) return false;
  showView(target, first, html);
  return true;
}

/** Shows the picture of the kept frame in `target` once it is decoded, and gives whether it did. */
async function showPicture(target: HTMLElement, first: UiState, address: string): Promise<boolean> {
  if (!address.startsWith('data:image/jpeg;base64,')) return false;
  const picture = Object.assign(new Image(), { alt: '', src: address });
  try {
    await picture.decode();
  } catch {
    return false;
  }
  // Its pixels are the window's, whatever the screen's scale.
  Object.assign(picture.style, { position: 'fixed', inset: '0', width: '100%', height: '100%' });
  standIn(target, first, picture);
  return true;
}

/**
 * Whether what is shown now is on the screen: true once it is, false once the window is hidden, which paints
 * nothing.
 */
export function painted(): Promise<boolean> {
  return new Promise((done) => {
    requestAnimationFrame(() => setTimeout(() => done(true)));
    const hidden = () => document.hidden && done(false);
    document.addEventListener('visibilitychange', hidden, { once: true });
    setTimeout(hidden, 250);
  });
}

/** Puts the views in the kept frame's place in one step, so that no frame shows neither or both. */
export function replaceKeptFrame(target: HTMLElement, mount: () => void) {
  const kept = [...target.childNodes];
  mount();
  for (const node of kept) node.remove();
  target.inert = false;
  target.removeAttribute('aria-hidden');
}

/**
 * Keeps the first view as it stands for the next start. Only a view at rest at its top is kept: the text of a
 * page holds none of its scrolling.
 */
export function keepFrame(state: UiState, keep: (frame: string) => Promise<void>): Promise<void> {
  const app = document.getElementById('app');
  if (!app || app.inert || [app, ...app.querySelectorAll('.scrolls')].some((area) => area.scrollTop || area.scrollLeft))
    return Promise.resolve();
  // Every demo starts from the same state, so a frame of what was changed since would never be shown again.
  if (state.demo && (!demoStart || keyOf(demoStart) !== keyOf(state))) return Promise.resolve();
  return keep(frameOf(state, app.innerHTML));
}

/** The text of a frame that shows `state` as `html`. */
export const frameOf = (state: UiState, html: string) => JSON.stringify({ key: keyOf(state), html });

/** A second: what the first frame waits for at most. */
const timeUp = () => new Promise((done) => setTimeout(done, 1000));

/** Waits for the stylesheets that the head links to, and then for the font: a frame drawn without them would jump. */
async function styled(): Promise<void> {
  const waiting = [...document.querySelectorAll<HTMLLinkElement>('link[rel=stylesheet]')].filter((link) => !link.sheet);
  const loaded = (link: HTMLLinkElement) =>
    new Promise((done) => ['load', 'error'].forEach((end) => link.addEventListener(end, done, { once: true })));
  await Promise.race([Promise.all(waiting.map(loaded)), timeUp()]);
  // The font hides the text until it has come; a paint without it shows a frame with no words.
  await Promise.race([document.fonts?.load('1em Inter').catch(() => undefined), timeUp()]);
}

/** Tells the program, as the page's own channel would, that the window has painted its first frame. */
function tellPainted() {
  // No call of the page's channel has the id 0, so its answer finds nobody waiting for it.
  window.webkit?.messageHandlers?.keldora?.postMessage(
    JSON.stringify({ id: 0, command: 'ready', args: { painted: true } }),
  );
}

/** Calls `found` with the page's `#app` as soon as the parser has made it. */
function whenMade(found: (target: HTMLElement) => void) {
  const made = () => document.getElementById('app');
  const now = made();
  if (now) {
    found(now);
    return;
  }
  const watch = new MutationObserver(() => {
    const target = made();
    if (!target) return;
    watch.disconnect();
    found(target);
  });
  watch.observe(document, { childList: true, subtree: true });
}

/**
 * Run by the program at the document's start, before the page's own script has loaded: the kept frame, when it still
 * shows the truth, is in the document as soon as the parser has made its place, and the program hears once it is
 * painted with its styles and font. Its picture, when there is one, takes its place: the frame's text laid out and
 * painted takes several times as long as the picture, and it stands in only when the picture can't be decoded.
 */
export function showAtDocumentStart() {
  if (!window.__KELDORA_FRAME__) return;
  const first = window.__KELDORA_FIRST__;
  const picture = window.__KELDORA_FRAME_PICTURE__;
  delete window.__KELDORA_FRAME_PICTURE__;
  whenMade((target) => {
    const html = keptView(first);
    if (html === null || !first) return;
    const showFrame = async () => {
      showView(target, first, html);
      await styled();
    };
    const standing = picture
      ? showPicture(target, first, picture).then((shown) => (shown ? undefined : showFrame()))
      : showFrame();
    window.__KELDORA_FRAME_TOLD__ = standing.then(painted).then((shown) => {
      if (shown) tellPainted();
      return shown;
    });
  });
}

/** Whether a kept frame was shown and its paint told of, once that is known. */
export async function keptFrameTold(): Promise<boolean> {
  keptFrame.painted = (await window.__KELDORA_FRAME_TOLD__) ?? false;
  return keptFrame.painted;
}
