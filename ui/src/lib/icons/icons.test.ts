import { expect, test } from 'vitest';
import component from './Icon.svelte?raw';
import { icons } from './paths';

test('the set holds every icon that the pages name, in its order', () => {
  expect(Object.keys(icons)).toEqual([
    'timeline', 'list', 'settings', 'add', 'search', 'chevron-left', 'chevron-right', 'close', 'mail', 'calendar',
    'clock', 'feedback', 'bell', 'bell-off', 'check', 'external-link', 'lock', 'inbox', 'refresh', 'filter', 'sort',
    'trash', 'more', 'keep', 'euro', 'sparkle', 'warning', 'menubar', 'widget', 'edit', 'undo',
  ]); // prettier-ignore
  expect(icons.timeline.map(({ p }) => p)).toEqual(['M3 5h7', 'M7 10h8', 'M11 15h6']);
  expect(icons.more[0].p).toBe('M3.9 10a0.6 0.6 0 1 0 1.2 0a0.6 0.6 0 1 0 -1.2 0');
});

test('every animation that a stroke names is drawn by the component', () => {
  const named = new Set(Object.values(icons).flatMap((strokes) => strokes.map(({ a }: { a?: string }) => a)));
  named.delete(undefined);
  expect(named.size).toBe(14);
  for (const animation of named) {
    const rule = component.match(new RegExp(`\\.${animation} \\{[^}]*animation(?:-name)?: ([\\w-]+)`));
    expect(rule, animation).not.toBeNull();
    expect(component, animation).toContain(`@keyframes ${rule![1]} {`);
  }
});
