import { expect, test } from 'vitest';
import { placeMenu } from './placement';

const menu = { width: 200, height: 300 };
const window = { width: 1000, height: 700 };

test.each([
  ['where it fits', { x: 100, y: 50 }, false, { left: 100, top: 50 }],
  ['near the right and the bottom', { x: 900, y: 600 }, false, { left: 788, top: 388 }],
  ['near the left, as the actions menu', { x: 4, y: 50 }, false, { left: 4, top: 50 }],
  ['near the left, as the category menu', { x: 4, y: 50 }, true, { left: 12, top: 50 }],
])('a menu wanted %s', (_, wanted, holdLeft, laid) => {
  expect(placeMenu(wanted, menu, window, holdLeft)).toEqual(laid);
});
