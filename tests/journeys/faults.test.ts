import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';
import { expect } from 'vitest';
import { daysFromToday, Keldora, program, test, until, type Desktop } from './harness';
import { writeThunderbirdInbox } from './harness/mailbox';

const database = (desktop: Desktop) => join(desktop.dataFolder, 'keldora.db');
const query = (desktop: Desktop, sql: string) =>
  desktop.run('sqlite3', '-cmd', '.timeout 9000', database(desktop), sql);

/** Leaves a data folder with one running trial in it. */
async function saveATrial(desktop: Desktop) {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  await keldora.addTrial('Figma', 9);
  await keldora.quit();
}

test('a scan that is killed again and again ends with the same trials', async ({ desktop }) => {
  const mails = Array.from({ length: 1500 }, (_, index) => ({
    from: `Shop${index % 700} <hello@shop${index % 700}.example>`,
    subject: 'Your free trial has started',
    body: `Your free trial ends on ${daysFromToday(5 + (index % 20))}. After that you will be charged $${index % 90}.50 per month.`,
  }));
  writeThunderbirdInbox(desktop, mails);
  const first = await Keldora.start(desktop);
  await first.main.call('add_source', { kind: 'thunderbird' });
  const scanned = async () => (await query(desktop, 'SELECT count(last_scan_at) FROM sources')) === '1';
  const trials = () =>
    query(desktop, 'SELECT service, status, ends_on, price_minor FROM trials ORDER BY service, ends_on');
  await until('the undisturbed scan', scanned);
  const undisturbed = await trials();
  expect(undisturbed).toContain('Shop699');
  await first.quit();

  await query(desktop, 'DELETE FROM events; DELETE FROM trials; UPDATE sources SET cursor = NULL, last_scan_at = NULL');
  for (let kills = 0; kills < 5 && !(await scanned()); kills++) {
    const running = desktop.spawn(program, ['--hidden'], { KELDORA_TIMING: '1' });
    await until('the scan to begin', () => running.stderr.includes('setup done'));
    await pause(Math.random() * 1500);
    running.child.kill('SIGKILL');
    await running.ended;
    expect(await query(desktop, 'PRAGMA integrity_check')).toBe('ok');
  }
  await Keldora.start(desktop);
  await until('the scan to finish', scanned);
  expect(await trials()).toBe(undisturbed);
});

test('without a display Keldora says why it did not start', async ({ desktop }) => {
  const keldora = desktop.spawn(program, [], { DISPLAY: '', WAYLAND_DISPLAY: '' });
  expect(await keldora.ended).toBe(1);
  expect(keldora.stderr).toContain('Keldora starts: cannot open display');
});

test('damaged settings and pending reminders lose neither a trial nor its reminders', async ({ desktop }) => {
  await saveATrial(desktop);
  const pending = join(desktop.dataFolder, 'pending-reminders.json');
  writeFileSync(pending, '[{"id');
  await query(desktop, `UPDATE settings SET value = '{"first_warning_days":' WHERE key = 'settings'`);

  const keldora = await Keldora.start(desktop);
  expect(await keldora.trial('Figma')).toMatchObject({ status: 'active' });
  await expect.poll(() => readFileSync(pending, 'utf8')).toContain(daysFromToday(8));
});

test('without a session bus Keldora still starts and plans its reminders', async ({ desktop }) => {
  await saveATrial(desktop);
  const pending = join(desktop.dataFolder, 'pending-reminders.json');
  rmSync(pending, { force: true });

  const keldora = await Keldora.start(desktop, [], { DBUS_SESSION_BUS_ADDRESS: `unix:path=${desktop.home}/run/gone` });
  await keldora.main.shows('Figma');
  await until('the reminders', () => existsSync(pending) && readFileSync(pending, 'utf8').includes(daysFromToday(8)));
  expect(await keldora.quit()).toBe(0);
});

// WebKit would bind each of these into its sandbox, and end Keldora when one can't be.
const unsandboxable: [string, (desktop: Desktop) => NodeJS.ProcessEnv, (desktop: Desktop) => string][] = [
  [
    'an accessibility bus in a missing folder',
    ({ home }) => ({ AT_SPI_BUS_ADDRESS: `unix:path=${home}/missing/at-spi,guid=0123456789abcdef0123456789abcdef` }),
    ({ home }) => `the folder of the accessibility bus, ${home}/missing, is missing`,
  ],
  [
    'a runtime folder that is a file',
    (desktop) => ({ XDG_RUNTIME_DIR: desktop.write('runtime', '') }),
    ({ home }) => `the runtime folder ${home}/runtime can't be made: `,
  ],
];
for (const [what, env, reason] of unsandboxable)
  test(`with ${what}, Keldora starts without the sandbox`, async ({ desktop }) => {
    await saveATrial(desktop);
    const keldora = await Keldora.start(desktop, [], env(desktop));
    await keldora.main.shows('Figma');
    expect(keldora.process.stderr).toContain(`pages: running without WebKit's sandbox, since ${reason(desktop)}`);
    expect(await keldora.quit()).toBe(0);
  });
