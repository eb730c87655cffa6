/** Rows of one height, `pitch` apart, the first `above` from the top of what scrolls them. */
export type Rows = { above: number; pitch: number };

/**
 * The rows that stand in a view `height` high, scrolled `top` down, and a few more on each side for a key or
 * a glide to bring in. Only these are drawn, so a view of thousands costs what one of a screenful does.
 */
export function inView(count: number, top: number, height: number, { above, pitch }: Rows, spare = 4) {
  const from = Math.floor((top - above) / pitch) - spare;
  const to = Math.ceil((top + height - above) / pitch) + spare;
  return { from: Math.min(count, Math.max(0, from)), to: Math.min(count, Math.max(0, to)) };
}
