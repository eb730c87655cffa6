import type { Attachment } from 'svelte/attachments';

/**
 * Hands on the size of what an element holds, in whole pixels, each time that a layout changes it. Unlike reading
 * the size, this never lays the page out itself: the first size comes with the first layout.
 */
export function measured(set: (size: { width: number; height: number }) => void): Attachment<HTMLElement> {
  return (element) => {
    const sizes = new ResizeObserver(([{ contentRect }]) =>
      set({ width: Math.round(contentRect.width), height: Math.round(contentRect.height) }),
    );
    sizes.observe(element);
    return () => sizes.disconnect();
  };
}
