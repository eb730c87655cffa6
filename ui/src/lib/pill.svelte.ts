import { tick } from 'svelte';
import type { Attachment } from 'svelte/attachments';

/** Keeps a segmented control's highlight under its chosen child. It slides only when the choice changes. */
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

    control.classList.add('pill');
    jump();
    $effect(() => {
      choice();
      tick().then(place);
    });

    const sizes = new ResizeObserver(jump);
    for (const child of control.children) sizes.observe(child);
    return () => sizes.disconnect();
  };
}
