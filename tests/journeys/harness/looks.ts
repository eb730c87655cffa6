import type { Desktop } from './desktop';
import type { Keldora } from './keldora';
import type { Page } from './page';

/** Pictures of the screen with the page in the light look and in the dark. */
export async function inBothLooks(desktop: Desktop, keldora: Keldora, page: Page, name: string): Promise<void> {
  for (const appearance of ['light', 'dark']) {
    await keldora.set({ appearance });
    await page.settle();
    await desktop.screenshot(`${name}-${appearance}`);
  }
}
