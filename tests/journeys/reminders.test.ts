import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';
import { expect } from 'vitest';
import { Dunst, Keldora, Panel, daysFromToday, test, until, type Desktop } from './harness';

/** Adds the trials, and starts Keldora again as if it had been off while their reminders came due. */
async function startOverdue(
  desktop: Desktop,
  settings: object,
  services: string[],
  env: NodeJS.ProcessEnv = {},
): Promise<Keldora> {
  const before = await Keldora.start(desktop);
  await before.set({ onboarded: true, first_warning_days: 0, ...settings });
  for (const [index, service] of services.entries()) await before.addTrial(service, 10 + index);

  const file = join(desktop.dataFolder, 'pending-reminders.json');
  const requests = await until('the reminders to be on disk', () => {
    const kept: { at: string }[] = JSON.parse(readFileSync(file, 'utf8'));
    return kept.length === services.length ? kept : null;
  });
  await before.quit();

  const overdue = requests.map((request) => ({ ...request, at: `${daysFromToday(-1)}T09:00:00` }));
  desktop.write('.local/share/app.keldora/pending-reminders.json', JSON.stringify(overdue));
  return Keldora.start(desktop, [], env);
}

test('reminders wait for the notification server, and each button does its work', async ({ desktop }) => {
  const keldora = await startOverdue(desktop, { island: false }, ['Figma', 'Notion', 'Canva']);
  expect((await keldora.state()).notifications).toBe('unavailable');

  const dunst = await Dunst.start(desktop);
  await expect.poll(() => dunst.showing()).toBe(3);
  await expect.poll(async () => (await keldora.state()).notifications).toBe('allowed');
  await desktop.screenshot('notifications');

  // Another program's word for a click on one of ours must count for nothing.
  const signal = [
    '--object-path',
    '/org/freedesktop/Notifications',
    '--signal',
    'org.freedesktop.Notifications.ActionInvoked',
  ];
  for (const number of [1, 2, 3, 4])
    await desktop.run('gdbus', 'emit', '--session', ...signal, `uint32 ${number}`, '"keep"');

  await dunst.press('Snooze 1 day', 'Figma');
  await expect.poll(() => keldora.trial('Figma')).toMatchObject({ status: 'active', snoozed_until: daysFromToday(1) });
  // The reminder goes, and a word of when it comes again takes its place.
  await expect.poll(() => dunst.received('body')).toContain('We’ll remind you about Figma tomorrow.');
  await expect.poll(() => dunst.showing()).toBe(3);
  await desktop.screenshot('snoozed');

  await dunst.press('Keep it', 'Notion');
  await expect.poll(() => keldora.trial('Notion')).toMatchObject({ status: 'kept' });

  await dunst.press('Open cancel page', 'Canva');
  await keldora.main.shows('Did you cancel Canva?');
  expect(keldora.process.stderr).toMatch(/would open https:\/\/\S*canva/i);

  await keldora.main.call('set_status', { id: (await keldora.trial('Canva')).id, status: 'cancelled' });
  await keldora.main.call('set_status', { id: (await keldora.trial('Figma')).id, status: 'cancelled' });
  await expect.poll(() => dunst.showing()).toBe(0);
  expect(dunst.received('summary').map((title) => title.split(' on ')[0])).toEqual([
    ...['Figma', 'Notion', 'Canva'].map((service) => `${service} charges €9.99`),
    'Snoozed',
  ]);
});

test('a notification from before a restart still acts, and goes once a button has', async ({ desktop }) => {
  const dunst = await Dunst.start(desktop);
  const before = await startOverdue(desktop, { island: false }, ['Figma']);
  await expect.poll(() => dunst.showing()).toBe(1);
  await before.quit();

  const keldora = await Keldora.start(desktop);
  await dunst.press('Snooze 1 day', 'Figma');
  await expect.poll(() => keldora.trial('Figma')).toMatchObject({ status: 'active', snoozed_until: daysFromToday(1) });
  // The reminder itself goes; only the word of the snooze shows.
  await expect.poll(() => dunst.received('summary')).toHaveLength(2);
  expect(dunst.received('summary')[1]).toBe('Snoozed');
  await expect.poll(() => dunst.showing()).toBe(1);
});

/** The next whole minute that is at least `seconds` away, as the program's zone (UTC) writes it. */
function minuteAfter(seconds: number): { day: string; time: string; moment: number } {
  const moment = Math.ceil((Date.now() + seconds * 1000) / 60_000) * 60_000;
  const text = new Date(moment).toISOString();
  return { day: text.slice(0, 10), time: text.slice(11, 16), moment };
}

const damages: [string, (file: string) => void][] = [
  ['damaged', (file) => writeFileSync(file, readFileSync(file, 'utf8').replace(/"at"/, '"at":{'))],
  ['cut', (file) => writeFileSync(file, readFileSync(file, 'utf8').slice(0, 20))],
  ['emptied', (file) => writeFileSync(file, '')],
  ['deleted', (file) => rmSync(file)],
];

// Side by side, each waits with its own `expect`: the shared one is bound to whichever journey began or ended last.
test.concurrent.for(damages)(
  'a planned-reminder file %s while its moment passes: the reminder comes once, and never again',
  async ([, damage], { desktop, expect }) => {
    const dunst = await Dunst.start(desktop);
    const before = await Keldora.start(desktop);
    const { day, time, moment } = minuteAfter(20);
    await before.set({ onboarded: true, first_warning_days: 0, quiet_hours: false, island: false, notify_at: time });
    // Its last reminder comes the day before the charge.
    await before.addTrial('Figma', day === daysFromToday(0) ? 1 : 2);
    const file = join(desktop.dataFolder, 'pending-reminders.json');
    await until('the reminder to be on disk', () => readFileSync(file, 'utf8').includes(`${day}T${time}`));
    await before.quit();

    damage(file);
    await pause(moment - Date.now() + 1000);
    const keldora = await Keldora.start(desktop);
    await expect.poll(() => dunst.received('summary')).toEqual([expect.stringMatching(/^Figma charges €9.99/)]);
    await keldora.quit();

    const again = await Keldora.start(desktop);
    await expect.poll(async () => (await again.state()).notifications).toBe('allowed');
    await pause(3000);
    expect(dunst.received('summary')).toHaveLength(1);
  },
);

test('a name from mail is no markup in a notification', async ({ desktop }) => {
  const dunst = await Dunst.start(desktop);
  const before = await Keldora.start(desktop);
  const trials = [await before.addTrial('<b>A</b> & B', 10), await before.addTrial('C', 10)];
  await before.quit();

  const charges = trials.map((trial) => ({ trial, day: daysFromToday(10) }));
  const request = { id: 'group', at: `${daysFromToday(-1)}T09:00:00`, charges };
  desktop.write('.local/share/app.keldora/pending-reminders.json', JSON.stringify([request]));
  await Keldora.start(desktop);
  await expect.poll(() => dunst.received('body')).toEqual(['&lt;b&gt;A&lt;/b&gt; &amp; B €9.99, C €9.99']);
});

test('the island shows a due reminder without taking the keyboard, and Later snoozes it', async ({ desktop }) => {
  const keldora = await startOverdue(desktop, { island: true }, ['Figma']);
  const window = await desktop.window('Keldora reminder');
  await expect.poll(() => desktop.geometry(window)).toMatchObject({ x: 560, y: 0, width: 480 });
  const properties = await desktop.run('xprop', '-id', window);
  expect(properties).toContain('_NET_WM_STATE_ABOVE');
  expect(properties).toContain('_NET_WM_DESKTOP(CARDINAL) = 4294967295');

  const island = await keldora.page('island');
  await island.shows('Figma takes €9.99');
  await island.settle();
  await desktop.screenshot('island-due');
  const { x, height } = await desktop.geometry(window);
  // With the real pointer, since a click is what would move the focus.
  await desktop.run('xdotool', 'mousemove', `${x + 300}`, `${height - 42}`, 'click', '1');
  await island.shows('Asking again tomorrow at 09:00.');
  expect(await desktop.run('xdotool', 'getwindowfocus', 'getwindowname')).toBe('Keldora');
  expect(await keldora.trial('Figma')).toMatchObject({ snoozed_until: daysFromToday(1) });

  await expect.poll(async () => (await desktop.geometry(window)).height).toBeLessThan(100);
  await expect.poll(() => desktop.windows('Keldora reminder')).toHaveLength(0);
  await keldora.main.call('island_try');
  await desktop.window('Keldora reminder');
});

test('with a bus address that leads nowhere, a due reminder comes on the island', async ({ desktop }) => {
  const gone = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${desktop.home}/run/gone` };
  const keldora = await startOverdue(desktop, { island: true }, ['Figma'], gone);
  await (await keldora.page('island')).shows('Figma takes €9.99');
  expect((await keldora.state()).notifications).toBe('unavailable');
  expect(await keldora.quit()).toBe(0);
});

test('with a bus address in a missing folder, the pages go without the sandbox and the island reminds', async ({
  desktop,
}) => {
  const missing = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${desktop.home}/missing/bus` };
  const keldora = await startOverdue(desktop, { island: true }, ['Figma'], missing);
  await desktop.window('Keldora');
  await keldora.main.shows('Figma');
  await (await keldora.page('island')).shows('Figma takes €9.99');
  expect(keldora.process.stderr).toContain(
    `pages: running without WebKit's sandbox, since the folder of the session bus, ${desktop.home}/missing, is missing`,
  );
  expect(await keldora.quit()).toBe(0);
});

test('a bus that goes away leaves the reminders to the island, and Keldora says so once', async ({ desktop }) => {
  await Dunst.start(desktop);
  const keldora = await Keldora.start(desktop);
  const { day, time } = minuteAfter(5);
  await keldora.set({ onboarded: true, first_warning_days: 0, quiet_hours: false, island: true, notify_at: time });
  await keldora.addTrial('Figma', day === daysFromToday(0) ? 1 : 2);
  await expect.poll(async () => (await keldora.state()).notifications).toBe('allowed');

  // The driver goes with the bus, so the screen is all that can be looked at.
  process.kill(Number(await desktop.run('pgrep', '-f', `dbus-daemon .*${desktop.home}/bus$`)), 'SIGKILL');
  const island = await desktop.window('Keldora reminder');
  await expect.poll(async () => (await desktop.geometry(island)).height).toBeGreaterThan(100);
  await desktop.screenshot('island-without-a-bus');
  expect(keldora.process.stderr.match(/session bus has gone/g)).toHaveLength(1);
  expect(await keldora.quit()).toBe(0);
});

test('a panel that comes later gets the icon; a click opens the popover, and the menu quits', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo', '--hidden']);
  const panel = await Panel.start(desktop, 'bottom');
  await panel.awaitIcon();

  await panel.click('left');
  const window = await desktop.window('Keldora');
  await expect
    .poll(() => desktop.geometry(window))
    .toEqual({ x: 8, y: 1000 - Panel.height - 4 - 392, width: 340, height: 392 });
  const popover = await keldora.page('popover');
  await popover.shows('Cancel next');
  await popover.settle();
  await desktop.screenshot('popover-at-the-panel');

  await panel.click('left');
  await expect.poll(() => desktop.windows('Keldora')).toHaveLength(0);
  await panel.click('left');
  await expect.poll(() => desktop.run('xdotool', 'getwindowfocus')).toBe(window);
  await desktop.run('xdotool', 'key', 'Escape');
  await expect.poll(() => desktop.windows('Keldora')).toHaveLength(0);

  await panel.click('right');
  const { x, y, height } = await until('the menu', async () => {
    const places = await Promise.all((await desktop.windows('wrapper-2.0')).map((id) => desktop.geometry(id)));
    return places.find((place) => place.height > 2 * Panel.height);
  });
  await desktop.screenshot('tray-menu');
  await desktop.run('xdotool', 'mousemove', `${x + 40}`, `${y + height - 20}`, 'sleep', '0.6', 'click', '1');
  expect(await keldora.process.ended).toBe(0);
});
