/** Mounts views for page tests, and takes them away after each test. */

import { flushSync, mount, unmount, type Component } from 'svelte';
import { afterEach } from 'vitest';

// Views come and go at once, as for a person who asked for reduced motion.
const matches = window.matchMedia;
window.matchMedia = (query) =>
  query.includes('reduce') ? ({ ...matches(query), matches: true } as MediaQueryList) : matches(query);

// A cancelled animation rejects a promise that nobody waits for.
const animate = Element.prototype.animate;
Element.prototype.animate = function (...args) {
  const animation = animate.apply(this, args);
  animation.finished.catch(() => {});
  return animation;
};

let mounted: Record<string, unknown>[] = [];

afterEach(() => {
  mounted.forEach((view) => unmount(view));
  mounted = [];
  document.body.replaceChildren();
});

export function show<Props extends Record<string, any>>(view: Component<Props>, props: Props) {
  mounted.push(mount(view, { target: document.body, props }));
  flushSync();
}
