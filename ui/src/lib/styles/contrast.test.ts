import { describe, expect, test } from 'vitest';

// The tests read the theme as it is written: an import of a style sheet gives none of its text. The pages' types
// know nothing of Node's modules, whose types would leak into every page.
const files = 'node:fs';
const { readFileSync }: { readFileSync(path: URL, encoding: 'utf8'): string } = await import(/* @vite-ignore */ files);
const tokens = readFileSync(new URL('tokens.css', import.meta.url), 'utf8');
/** Off, a switch is its track alone, which shows where it is and that it is off. */
const switchTrack = /background: var\(--([\w-]+)\)/.exec(
  readFileSync(new URL('../controls/Switch.svelte', import.meta.url), 'utf8'),
)![1];

type Colour = [red: number, green: number, blue: number, alpha: number];

/** Each colour token's light and dark value, as written in the theme. */
function shades(theme: 0 | 1): Map<string, string> {
  const found = new Map<string, string>();
  for (const [, name, value] of tokens.matchAll(/--([\w-]+):\s*([^;]+);/g)) {
    const pair = /^light-dark\((#\w+),\s*(#\w+)\)$/.exec(value.trim());
    if (pair) found.set(name, pair[1 + theme]);
    else if (/^#\w+$/.test(value.trim())) found.set(name, value.trim());
  }
  return found;
}

function parse(hex: string): Colour {
  const digits =
    hex.slice(1).length <= 4 ? [...hex.slice(1)].map((digit) => digit + digit) : hex.slice(1).match(/../g)!;
  const [red, green, blue, alpha = 255] = digits.map((pair) => parseInt(pair, 16));
  return [red / 255, green / 255, blue / 255, alpha / 255];
}

const over = ([r, g, b, a]: Colour, [R, G, B]: Colour): Colour => [
  r * a + R * (1 - a),
  g * a + G * (1 - a),
  b * a + B * (1 - a),
  1,
];

function luminance([red, green, blue]: Colour) {
  const linear = (channel: number) => (channel <= 0.04045 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

function ratio(front: Colour, back: Colour) {
  const [light, dark] = [luminance(over(front, back)), luminance(back)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

/**
 * What text and fields lie on: the sheets and cards, a hovered row, and the translucent panes over each colour of the
 * sky at its strongest, with a field's own lighter fill on top.
 */
function backgrounds(colour: (name: string) => Colour): [string, Colour][] {
  const surface = colour('surface');
  const panes = ['canvas', 'sky-1', 'sky-2', 'sky-3'].map((sky): [string, Colour] => [
    `pane over ${sky}`,
    over(colour('pane'), over(colour(sky), colour('canvas'))),
  ]);
  return [
    ['surface', surface],
    ['raised', over(colour('raised'), surface)],
    ['hover', over(colour('hover'), surface)],
    ...panes,
    ...panes.map(([name, pane]): [string, Colour] => [`column on ${name}`, over(colour('column'), pane)]),
  ];
}

describe.each([
  ['light', 0],
  ['dark', 1],
] as const)('in the %s theme', (_, theme) => {
  const values = shades(theme);
  const colour = (name: string) => parse(values.get(name)!);
  const worst = (front: string, least: number) =>
    backgrounds(colour)
      .map(([on, back]) => ({ on, ratio: Math.round(ratio(colour(front), back) * 100) / 100 }))
      .filter((pair) => pair.ratio < least);

  test.each(['text', 'text-body', 'text-secondary', 'text-label', 'accent-text'])(
    '%s can be read on every background (4.5:1)',
    (text) => expect(worst(text, 4.5)).toEqual([]),
  );

  test('a field’s edge stands out from every background (3:1)', () => {
    expect(worst('field-edge', 3)).toEqual([]);
  });

  test('a switch that is off stands out from every background (3:1)', () => {
    expect(worst(switchTrack, 3)).toEqual([]);
  });

  test.each([
    ['chip-text', 'chip-bg'],
    ['chip-saved-text', 'chip-saved-bg'],
    ['chip-urgent-text', 'chip-urgent-bg'],
    ['on-accent', 'accent'],
    ['on-accent-sub', 'accent'],
    ['on-strong', 'strong'],
  ])('%s can be read on %s (4.5:1)', (text, back) => {
    expect(ratio(colour(text), over(colour(back), colour('surface')))).toBeGreaterThanOrEqual(4.5);
  });
});
