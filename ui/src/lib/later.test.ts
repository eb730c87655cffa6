import type { Component } from 'svelte';
import { expect, test } from 'vitest';
import { Later } from './later.svelte';

const View: Component = () => ({});

test('fetches a view once, however often it is asked for, and draws it once it has come', async () => {
  let loads = 0;
  const view = new Later(async () => ({ default: (loads++, View) }));
  expect(view.component).toBeUndefined();
  await Promise.all([view.fetch(), view.fetch()]);
  await view.fetch();
  expect(loads).toBe(1);
  expect(view.component).toBe(View);
});

test('tries again after a fetch that failed, rather than staying empty', async () => {
  let failing = true;
  const view = new Later(async () => {
    if (failing) throw new Error('The file is missing.');
    return { default: View };
  });
  await expect(view.fetch()).rejects.toThrow('The file is missing.');
  expect(view.component).toBeUndefined();
  failing = false;
  await expect(view.fetch()).resolves.toBe(View);
  expect(view.component).toBe(View);
});
