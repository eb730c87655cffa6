import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { Keldora, buildFolder, daysFromToday, program, test, type Desktop } from './harness';

const title = 'Next charges';
const snapshotFile = '.local/share/app.keldora/widget/widget-snapshot.json';

async function startWidget(desktop: Desktop, size: string, env: NodeJS.ProcessEnv = {}) {
  const process = desktop.spawn(join(buildFolder, 'bin/keldora-widget'), ['--size', size], env);
  return { process, window: await desktop.window(title) };
}

async function askHelper(desktop: Desktop, request: object): Promise<any> {
  const helper = desktop.spawn(join(buildFolder, 'bin/keldora-helper'));
  helper.child.stdin!.end(JSON.stringify({ id: 1, ...request }));
  return JSON.parse(await helper.firstLine());
}

/** Waits until the text can be read on the screen. */
async function expectShown(desktop: Desktop, window: string, text: string): Promise<void> {
  const read = async () => {
    const path = join(desktop.home, 'widget.png');
    await desktop.run('import', '-window', window, path);
    return (await askHelper(desktop, { cmd: 'read_picture', path })).text;
  };
  await expect.poll(read, { timeout: 60_000 }).toContain(text);
}

test('a trial that is added appears in the widget, and a click there opens it', async ({ desktop }) => {
  const entry = `[Desktop Entry]\nType=Application\nName=Keldora\nExec=${program} %u\n`;
  desktop.write('.local/share/applications/app.keldora.desktop', entry);
  desktop.write('.config/mimeapps.list', '[Default Applications]\nx-scheme-handler/keldora=app.keldora.desktop\n');
  const { window } = await startWidget(desktop, 'medium');
  await expectShown(desktop, window, 'Open the app once to fill this in.');

  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  await keldora.addTrial('Figma Professional', 12);
  await keldora.addTrial('Notion Plus', 20);
  await desktop.run('wmctrl', '-i', '-c', await desktop.window('Keldora'));
  await expectShown(desktop, window, 'Notion Plus');

  await desktop.run('xdotool', 'mousemove', '--window', window, '100', '68', 'click', '1');
  await desktop.window('Keldora');
  await expect.poll(() => keldora.main.text('.card[aria-pressed=true]')).toContain('Notion Plus');
});

test('the widget lies below all windows, outlives a damaged snapshot, and is dragged and closed', async ({
  desktop,
}) => {
  const trials = [{ id: 1, service: 'Figma', ends_on: daysFromToday(3) }];
  desktop.write(snapshotFile, JSON.stringify({ trials, still: [], saved_total: [] }));
  const { process, window } = await startWidget(desktop, 'small', { GDK_SCALE: '2' });
  const xdotool = (steps: string) => desktop.run('xdotool', ...steps.split(' '));
  await expectShown(desktop, window, 'Price unknown');

  const properties = await desktop.run(
    'xprop',
    '-id',
    window,
    '_NET_WM_STATE',
    '_NET_WM_DESKTOP',
    '_NET_FRAME_EXTENTS',
  );
  expect(properties).toMatch(/_BELOW.*= 4294967295\n.*= 0, 0, 0, 0/s);
  const place = await xdotool(`getwindowgeometry ${window}`);
  expect(place).toContain('340x340');

  // The whole of the small widget is a link, which here has no handler and would be complained of.
  await xdotool(
    `mousemove --window ${window} 99 99 mousedown 1 ${'mousemove_relative 30 9 sleep 0.2 '.repeat(8)}mouseup 1`,
  );
  await expect.poll(() => xdotool(`getwindowgeometry ${window}`)).not.toBe(place);

  desktop.write(snapshotFile, '{"trials":[');
  expect(await askHelper(desktop, { cmd: 'reload_widget' })).toEqual({ id: 1, ok: true });
  await expectShown(desktop, window, 'Open the app once');

  await xdotool(`mousemove --window ${window} 99 99 click 3 sleep 1 key c`);
  expect(await process.ended).toBe(0);
  expect(process.stderr).toBe('');
});

test.for(['light', 'dark'])('each size has its measures, empty and full, in %s', async (look, { desktop }) => {
  const trial = (service: string, days: number, price?: string) => ({
    id: days,
    service,
    ends_on: daysFromToday(days),
    price,
  });
  const full = [
    trial('Figma Professional', 1, '€15'),
    trial('Adobe Creative Cloud', 2, '€62.99'),
    trial('Linear Business', 6, '$14'),
    trial('Notion Plus', 11),
  ];
  const totals = {
    still: [
      { minor: 7799, currency: 'EUR' },
      { minor: 1400, currency: 'USD' },
    ],
    saved_total: [{ minor: 21400, currency: 'EUR' }],
  };
  const surface = look === 'dark' ? '1B1E37' : 'FFFFFF';

  for (const [state, trials] of Object.entries({ empty: [], full })) {
    desktop.write(snapshotFile, JSON.stringify({ trials, ...totals }));
    for (const [size, measures] of Object.entries({ small: '170x170', medium: '364x170', large: '364x382' })) {
      const { process, window } = await startWidget(desktop, size, { GTK_THEME: `Adwaita:${look}` });
      const describe = async () => {
        const picture = await desktop.screenshot(`widget-${size}-${state}-${look}`, window);
        return desktop.run('convert', picture, '-depth', '8', '-format', '%wx%h %[hex:p{85,5}]', 'info:');
      };
      await expect.poll(describe).toContain(`${measures} ${surface}`);
      await process.end();
      await expect.poll(() => desktop.windows(title)).toHaveLength(0);
    }
  }
});

for (const screen of ['1024x600', '1280x800'])
  describe(`on ${screen}`, () => {
    test.scoped({ screen });

    test('with Large Text at 1.5 and 2 times, each size grows by as much and shows all its words', async ({
      desktop,
    }) => {
      const trials = [
        { id: 1, service: 'Figma Professional', ends_on: daysFromToday(2), price: '€15' },
        { id: 2, service: 'Linear Business', ends_on: daysFromToday(6), price: '$14' },
      ];
      desktop.write(
        snapshotFile,
        JSON.stringify({ trials, still: [{ minor: 2900, currency: 'EUR' }], saved_total: [] }),
      );
      const [screenWidth, screenHeight] = screen.split('x').map(Number);
      for (const size of ['small', 'medium', 'large']) {
        const usual = new Map<string, { width: number; height: number }>();
        for (const scale of [1, 1.5, 2]) {
          const env = { GDK_DPI_SCALE: String(scale), GTK_THEME: 'Adwaita:light' };
          const { process, window } = await startWidget(desktop, size, env);
          await expectShown(desktop, window, size === 'small' ? 'Then €15' : 'Linear Business');
          const { width, height } = await desktop.geometry(window);
          if (scale === 1) usual.set(size, { width, height });
          const { width: usualWidth, height: usualHeight } = usual.get(size)!;
          // Grown as asked where the screen holds that, else as far as it holds, and never past it.
          const grown = Math.max(1, Math.min(scale, screenWidth / usualWidth, screenHeight / usualHeight));
          expect(width / usualWidth, `${size} at ${scale}`).toBeCloseTo(grown, 1);
          expect(height / usualHeight, `${size} at ${scale}`).toBeCloseTo(grown, 1);
          expect(height).toBeLessThanOrEqual(screenHeight);
          if (scale === 2 && screen === '1280x800') {
            await desktop.screenshot(`widget-2-${size}-light`, window);
            await process.end();
            const dark = await startWidget(desktop, size, { ...env, GTK_THEME: 'Adwaita:dark' });
            await expectShown(desktop, dark.window, size === 'small' ? 'Then €15' : 'Linear Business');
            await desktop.screenshot(`widget-2-${size}-dark`, dark.window);
            await dark.process.end();
          } else await process.end();
          await expect.poll(() => desktop.windows(title)).toHaveLength(0);
        }
      }
    });
  });
