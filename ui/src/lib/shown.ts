/** Mounts views for page tests, and takes them away after each test. */

import { flushSync, mount, unmount, type Component } from 'svelte';
import { afterEach } from 'vitest';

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
