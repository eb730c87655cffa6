import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect } from 'vitest';
import { Keldora, buildFolder, program, test, type Desktop } from './harness';

async function geometry(desktop: Desktop): Promise<{ width: number; height: number }> {
  const { width, height } = await desktop.geometry(await desktop.window('Keldora'));
  return { width, height };
}

async function press(desktop: Desktop, keys: string): Promise<void> {
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', keys);
}

test('closing hides the window, a second start brings it back, and Ctrl+Q quits', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  expect(keldora.process.stderr).toMatch(/setup after.*engine after.*window after.*setup done after \d+ ms\n/s);

  await desktop.run('wmctrl', '-i', '-c', await desktop.window('Keldora'));
  await expect.poll(() => desktop.windows('Keldora')).toHaveLength(0);

  await desktop.run(program, '--hidden');
  await keldora.state();
  expect(await desktop.windows('Keldora')).toHaveLength(0);

  await desktop.run(program);
  await press(desktop, 'ctrl+w');
  await expect.poll(() => desktop.windows('Keldora')).toHaveLength(0);

  await desktop.run(program);
  await press(desktop, 'ctrl+q');
  expect(await keldora.process.ended).toBe(0);
});

test('trials, settings, size and what the pages remember outlast a restart', async ({ desktop }) => {
  const first = await Keldora.start(desktop);
  expect(await geometry(desktop)).toEqual({ width: 1384, height: 844 });
  await first.addTrial('Figma', 5);
  await first.set({ menu_bar_only: true });
  await first.main.evaluate(() => localStorage.setItem('kept', 'yes'));
  await desktop.run('xdotool', 'windowsize', '--sync', await desktop.window('Keldora'), '1300', '820');
  await expect.poll(() => first.main.evaluate(() => innerWidth)).toBe(1300);
  expect(await first.quit()).toBe(0);
  expect(statSync(desktop.dataFolder).mode & 0o777).toBe(0o700);

  const second = await Keldora.start(desktop);
  expect(await second.trial('Figma')).toMatchObject({ status: 'active' });
  expect(await second.main.evaluate(() => localStorage.getItem('kept'))).toBe('yes');
  expect(await geometry(desktop)).toEqual({ width: 1300, height: 820 });
  expect(await desktop.run('xprop', '-id', await desktop.window('Keldora'))).toContain('_NET_WM_STATE_SKIP_TASKBAR');
});

test('the demo and another data folder run beside the application; the demo keeps nothing', async ({ desktop }) => {
  const demo = await Keldora.start(desktop, ['--demo']);
  await demo.main.evaluate(() => localStorage.setItem('kept', 'no'));
  expect(existsSync(desktop.dataFolder)).toBe(false);

  await Keldora.start(desktop);
  await Keldora.start(desktop, ['--hidden'], { KELDORA_DATA_DIR: join(desktop.home, 'other') });
  expect(await desktop.windows('Keldora')).toHaveLength(2);
  expect(readdirSync(join(desktop.home, 'other'))).toContain('keldora.db');
});

test('a failure to start is shown in a dialog, and loses nothing', async ({ desktop }) => {
  const database = desktop.write('.local/share/app.keldora/keldora.db', '');
  await desktop.run('sqlite3', database, 'PRAGMA user_version = 99');
  const made = readFileSync(database);
  const keldora = desktop.spawn(program);

  await desktop.window('Keldora');
  await desktop.screenshot('set-up-failure');
  await press(desktop, 'Escape');
  expect(await keldora.ended).toBe(1);
  expect(keldora.stderr).toContain("Keldora can't start: This data was made by a newer version of Keldora.");
  expect(readFileSync(database).equals(made)).toBe(true);
});

test('a damaged database is set aside, and the user reads what was saved of it', async ({ desktop }) => {
  const damaged = 'This is no database, though it is long enough to be taken for one.'.repeat(20);
  const database = desktop.write('.local/share/app.keldora/keldora.db', damaged);
  const keldora = desktop.spawn(program);

  await desktop.window('Keldora');
  expect(keldora.stderr).toContain('0 records could be saved into a new one; the damaged file is kept at');
  expect(readFileSync(database.replace(/keldora\.db$/, 'keldora.damaged.db'), 'utf8')).toBe(damaged);
});

test('the page fetches each of its files once, Inter before its script has asked', async ({ desktop }) => {
  const keldora = desktop.spawn(program, ['--demo'], { KELDORA_TIMING: '1' });
  await expect.poll(() => keldora.stderr).toContain('first paint');
  const fetched = [...keldora.stderr.matchAll(/^served (\S+) after/gm)].map(([, path]) => path);
  expect(fetched.filter((path) => path.includes('/inter-latin-wght-normal-'))).toHaveLength(1);
  expect(fetched.filter((path, index) => fetched.indexOf(path) !== index)).toEqual([]);
});

test("only a name in letters beyond Latin-1 fetches Inter's extended face, which draws it", async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  await keldora.main.settle();
  const fetched = () => keldora.process.stderr.split('/inter-latin-ext-wght-normal-').length - 1;
  expect(fetched()).toBe(0);

  await keldora.addTrial('Łódź Żabka', 3);
  await keldora.main.shows('Łódź Żabka');
  await expect.poll(fetched).toBe(1);
  const faces = () =>
    keldora.main.evaluate(() =>
      [...document.fonts].filter((face) => face.status === 'loaded').map((face) => face.family),
    );
  await expect.poll(faces).toContainEqual(expect.stringContaining('Inter Extended'));
});

test('the page comes back when its process has been killed', async ({ desktop }) => {
  const keldora = desktop.spawn(program, ['--demo'], { KELDORA_TIMING: '1' });
  const loads = () => keldora.stderr.split('content ready').length - 1;
  await expect.poll(loads).toBe(1);

  for (const { pid, name } of keldora.descendants()) if (name === 'WebKitWebProces') process.kill(pid, 'SIGKILL');
  await expect.poll(loads).toBe(2);
});

test("the look follows the setting, and the desktop's colour scheme while it changes", async ({ desktop }) => {
  const portal = desktop.spawn(join(buildFolder, 'bin/settings_portal'));
  portal.child.stdin!.write('1\n');
  await portal.firstLine();

  const keldora = await Keldora.start(desktop, ['--demo']);
  const isDark = () => keldora.main.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);
  await expect.poll(isDark).toBe(true);

  await keldora.set({ appearance: 'light' });
  await expect.poll(isDark).toBe(false);
  await keldora.set({ appearance: 'system' });
  await expect.poll(isDark).toBe(true);

  portal.child.stdin!.write('0\n');
  await expect.poll(isDark).toBe(false);
});

describe('on a small screen', () => {
  test.override({ screen: '1280x720' });

  test('the window fits, its text keeps the usual size, and the page has the room that it needs', async ({
    desktop,
  }) => {
    const keldora = await Keldora.start(desktop, ['--demo']);

    const { width, height } = await geometry(desktop);
    expect(width).toBeLessThanOrEqual(1280);
    expect(height).toBeLessThan(720);
    expect(await keldora.main.evaluate(() => outerWidth / innerWidth)).toBeCloseTo(1, 2);
    // Up and down only, and only where the frame needs it.
    const room = () =>
      keldora.main.evaluate(() => {
        const frame = document.getElementById('app')!;
        return [frame.scrollWidth <= innerWidth, frame.scrollHeight <= Math.max(innerHeight, 640)];
      });
    await expect.poll(room).toEqual([true, true]);
    await keldora.main.settle();
    await desktop.screenshot('small-screen');
  });
});
