/** The pages' few kinds of movement. None of them moves for a user who asks for reduced motion. */

import { flip, type AnimationConfig } from 'svelte/animate';
import { cubicOut } from 'svelte/easing';
import type { TransitionConfig } from 'svelte/transition';

export const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;

const timing = (ms: number) => ({ duration: reducedMotion() ? 0 : ms, easing: cubicOut });

export function fade(_: Element, { ms = 220 } = {}): TransitionConfig {
  return { ...timing(ms), css: (t) => `opacity: ${t}` };
}

export function rise(_: Element, { ms = 240, from = 0.97, y = 8 } = {}): TransitionConfig {
  return {
    ...timing(ms),
    css: (t) => `opacity: ${t}; transform: translateY(${(1 - t) * y}px) scale(${from + (1 - from) * t})`,
  };
}

export function collapse(node: Element, { ms = 240 } = {}): TransitionConfig {
  const style = getComputedStyle(node);
  const sizes = ['height', 'padding-top', 'padding-bottom', 'margin-top', 'margin-bottom'].map(
    (name) => [name, parseFloat(style.getPropertyValue(name))] as const,
  );
  const scaled = (t: number) => sizes.map(([name, size]) => `${name}: ${size * t}px`).join('; ');
  return { ...timing(ms), css: (t) => `overflow: hidden; min-height: 0; opacity: ${t}; ${scaled(t)}` };
}

/** A row glides from its old place to its new one. */
export function reorder(node: Element, boxes: { from: DOMRect; to: DOMRect }): AnimationConfig {
  return flip(node, boxes, timing(260));
}

/** Lets a box grow and shrink smoothly with its first child. */
export function smoothHeight(box: HTMLElement) {
  const content = box.firstElementChild as HTMLElement;
  let last: number | undefined;
  let around = 0;
  const sizes = new ResizeObserver(() => {
    // While a change is drawn, the box is as high as the animation says, so take where it is going instead. The next
    // change then starts from there, not from before this one.
    if (box.getAnimations().some(({ id }) => id === 'size')) {
      last = content.offsetHeight + around;
      return;
    }
    const [from, to] = [last, box.offsetHeight];
    last = to;
    around = to - content.offsetHeight;
    if (!from || Math.abs(to - from) <= 2 || reducedMotion()) return;
    box.animate(
      { height: [`${from}px`, `${to}px`], overflow: ['hidden', 'hidden'] },
      { id: 'size', duration: 220, easing: 'cubic-bezier(0.2, 0.8, 0.2, 1)' },
    );
  });
  sizes.observe(content);
  return () => sizes.disconnect();
}
