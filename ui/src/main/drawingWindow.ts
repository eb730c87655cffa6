/**
 * The window that the views read while the program draws the first frame without a page (`drawFrame.ts`): the size,
 * scale and appearance that the main window will open with, which the program hands over as `__KELDORA_LOOK__`.
 * Nothing runs later there, so timers, frames and events never come.
 */

/** What the program knows of the window before it has opened. */
export interface Look {
  /** Its room in the page's pixels. */
  width: number;
  height: number;
  /** Screen pixels to a page's pixel. */
  scale: number;
  /** Whether the system's appearance is dark. */
  dark: boolean;
}

declare global {
  var __KELDORA_LOOK__: Look | undefined;
}

const look: Look = globalThis.__KELDORA_LOOK__ ?? { width: 0, height: 0, scale: 1, dark: false };
const nothing = () => {};

/** Answers what the views ask of the window's media: its width and the system's appearance. */
function matches(query: string): boolean {
  const scheme = /prefers-color-scheme:\s*(dark|light)/.exec(query);
  if (scheme) return (scheme[1] === 'dark') === look.dark;
  const width = /(max|min)-width:\s*([\d.]+)px/.exec(query);
  if (width) return width[1] === 'max' ? look.width <= Number(width[2]) : look.width >= Number(width[2]);
  return false;
}

/** What an event target has: no event ever comes. */
const events = () => ({ addEventListener: nothing, removeEventListener: nothing, dispatchEvent: () => true });

class Events {
  constructor() {
    Object.assign(this, events());
  }
}

const element = () => ({ ...events(), dataset: {}, classList: { add: nothing, remove: nothing, toggle: nothing } });

Object.assign(globalThis, {
  window: globalThis,
  innerWidth: look.width,
  innerHeight: look.height,
  devicePixelRatio: look.scale,
  matchMedia: (media: string) => ({ media, matches: matches(media), ...events() }),
  location: { search: '', hash: '' },
  addEventListener: nothing,
  removeEventListener: nothing,
  setTimeout: () => 0,
  clearTimeout: nothing,
  requestAnimationFrame: () => 0,
  cancelAnimationFrame: nothing,
  queueMicrotask: globalThis.queueMicrotask ?? ((job: () => void) => void Promise.resolve().then(job)),
  console: globalThis.console ?? { log: nothing, info: nothing, warn: nothing, error: nothing },
  EventTarget: globalThis.EventTarget ?? Events,
  CustomEvent: globalThis.CustomEvent ?? class {},
  document: {
    ...events(),
    hidden: false,
    visibilityState: 'visible',
    documentElement: element(),
    body: element(),
    activeElement: null,
    getElementById: () => null,
    querySelector: () => null,
    querySelectorAll: () => [],
  },
});
