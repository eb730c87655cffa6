import { tick } from 'svelte';
import type { Attachment } from 'svelte/attachments';

/**
 * Keeps a segmented control's highlight under its chosen child. It slides only when the choice changes. The control
 * carries the class `pill` itself, so that a frame drawn before any script has run shows the highlight too.
 *
 * Finding where the chosen child stands would lay the page out before its first frame, which costs that frame most of
 * a layout. So the chosen child draws the highlight itself until the control has been laid out and painted, and the
 * sliding highlight takes over from there in the same place.
 */
export function pill(choice: () => unknown): Attachment<HTMLElement> {
  return (control) => {
    const place = () => {
      const chosen = control.querySelector<HTMLElement>('[aria-selected=true], [aria-checked=true]');
      control.style.setProperty('--pill-x', `${chosen?.offsetLeft ?? 0}px`);
      control.style.setProperty('--pill-w', `${chosen?.offsetWidth ?? 0}px`);
    };
    const jump = () => {
      control.classList.remove('slides');
      place();
      control.getBoundingClientRect();
      control.classList.add('slides');
    };

    let placed = false;
    let waiting: ReturnType<typeof setTimeout> | undefined;
    $effect(() => {
      choice();
      if (placed) tick().then(place);
    });

    // Its first call comes once the control is laid out; a task set then runs after that frame is painted.
    const sizes = new ResizeObserver(() => {
      if (placed) return jump();
      waiting ??= setTimeout(() => {
        placed = true;
        jump();
        control.classList.add('placed');
      });
    });
    for (const child of control.children) sizes.observe(child);
    return () => {
      sizes.disconnect();
      clearTimeout(waiting);
    };
  };
}
