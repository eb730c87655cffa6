// A journey drives the real program, on a desktop that is made for it and ends with it:
//
//   test('…', async ({ desktop }) => {
//     const keldora = await Keldora.start(desktop, ['--demo']);
//     await keldora.main.click('Later');
//     await keldora.main.shows('Today');
//   });

import { test as base } from 'vitest';
import { Desktop } from './desktop';

export { Desktop, buildFolder } from './desktop';
export { Keldora, daysFromToday, program } from './keldora';
export { inBothLooks } from './looks';
export { Page } from './page';
export { Process, until } from './process';
export { Dunst, Panel } from './services';

export const test = base.extend<{ screen: string; desktop: Desktop }>({
  screen: '1600x1000',
  desktop: async ({ screen, task }, use) => {
    const desktop = new Desktop();
    try {
      await desktop.start(screen);
      await use(desktop);
      if (task.result?.state === 'fail') await desktop.leaveEvidence(task.name);
    } finally {
      await desktop.end();
    }
  },
});
