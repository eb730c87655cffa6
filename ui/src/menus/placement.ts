/** How far a menu keeps from the window's edges. */
const margin = 12;

/**
 * Where a menu wanted at `x`, `y` is laid: pulled in from the right and the bottom where it would not fit. Only a
 * menu that opens at a pointer far to the left is also held off the left edge.
 */
export function placeMenu(
  wanted: { x: number; y: number },
  menu: { width: number; height: number },
  window: { width: number; height: number },
  holdLeft: boolean,
) {
  const x = Math.min(wanted.x, window.width - menu.width - margin);
  return {
    left: holdLeft ? Math.max(margin, x) : x,
    top: Math.min(wanted.y, window.height - menu.height - margin),
  };
}
