import { parse } from 'csv-parse/sync';
import ICAL from 'ical.js';
import { existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { daysFromToday, Keldora, program, test, until, type Desktop } from './harness';

const hostileNames = ['=cmd|"/c calc"!A1', 'Semi; colon, comma \\ slash', `${'ü'.repeat(30)}😀${'é'.repeat(25)}`];

const picturesIn = (desktop: Desktop) =>
  readdirSync(desktop.dataFolder).filter((name) => /^timeline-.*jpg$/.test(name));

/** Takes the name that the save dialog suggests. */
async function acceptSaveDialog(desktop: Desktop) {
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Save'));
  await until('the dialog to close', async () => {
    await desktop.run('xdotool', 'key', 'alt+s');
    return (await desktop.windows('Save')).length === 0;
  });
}

test('“Add them” says where the calendar file went, and another program reads it back', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true });
  for (const name of hostileNames) await keldora.addTrial(name, 9);
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', 'ctrl+comma');
  await keldora.main.click('Add them');
  // The journeys' desktop has no calendar app, so the file stays where it was written.
  await keldora.main.shows(`Saved to ${join(desktop.dataFolder, 'Keldora.ics')}`);

  const file = readFileSync(join(desktop.dataFolder, 'Keldora.ics'), 'utf8');
  expect(file.split('\r\n').filter((line) => Buffer.byteLength(line) > 75)).toEqual([]);
  const events = new ICAL.Component(ICAL.parse(file)).getAllSubcomponents('vevent');
  expect(events.map((event) => event.getFirstPropertyValue('summary'))).toEqual(
    hostileNames.map((name) => `Last day to cancel ${name}`),
  );
  const first = new ICAL.Event(events[0]);
  expect(first.startDate.toString()).toBe(`${daysFromToday(8)}T09:00:00`);
  expect(first.description).toMatch(/^The trial charges €9\.99 on \d+ \w+ \d{4}\.\nCancel here: https:\S+$/);
  expect(events[0].getFirstSubcomponent('valarm')?.getFirstPropertyValue('action')).toBe('DISPLAY');
});

test.for([
  ['en_US', ',', '119.88'],
  ['de_DE', ';', '119,88'],
])('another program reads the sheet of %s back', async ([language, delimiter, yearly], { desktop }) => {
  const locale = `${language}.UTF-8`;
  await desktop.run('localedef', '-i', language, '-f', 'UTF-8', join(desktop.home, locale));
  const keldora = await Keldora.start(desktop, [], { LOCPATH: desktop.home, LC_NUMERIC: locale });
  await keldora.set({ onboarded: true });
  for (const name of hostileNames) await keldora.addTrial(name, 9, { notes: '-1\n"two"' });

  await keldora.main.click('Settings');
  await keldora.main.click('Save as a spreadsheet…');
  await acceptSaveDialog(desktop);
  const path = join(desktop.home, `Keldora ${daysFromToday(0)}.csv`);
  await keldora.main.shows(`Saved to ${path}`);

  const rows: Record<string, string>[] = parse(readFileSync(path), { bom: true, columns: true, delimiter });
  expect(rows.map((row) => row.Service)).toEqual([`'${hostileNames[0]}`, ...hostileNames.slice(1)]);
  expect(rows[0]).toMatchObject({ 'A year': yearly, 'Charges on': daysFromToday(9), Notes: `'-1 "two"` });
});

test('the next start shows a picture of the timeline until the page has painted', async ({ desktop }) => {
  const first = await Keldora.start(desktop);
  await first.addTrial('Figma', 9);
  await first.set({ onboarded: true });
  await until('the picture', async () => {
    await first.main.call('keep_picture');
    return picturesIn(desktop).length === 1;
  });
  await first.quit();
  const size = await desktop.run('identify', '-format', '%wx%h', join(desktop.dataFolder, picturesIn(desktop)[0]));
  expect(picturesIn(desktop)[0]).toContain(`-${size}-light-`);

  const second = await Keldora.start(desktop);
  expect(second.process.stderr).toContain('picture after');
  await second.main.click('List');
});

test('the next start shows the view that the last one kept before its script has built one', async ({ desktop }) => {
  const hostile = '<img src=x onerror=alert(1)> Figma';
  const first = await Keldora.start(desktop);
  await first.addTrial(hostile, 9);
  await first.set({ onboarded: true });
  const frame = join(desktop.dataFolder, 'first-frame.html');
  const picture = join(desktop.dataFolder, 'first-frame.jpg');
  await until('the kept frame', () => existsSync(frame) && readFileSync(frame, 'utf8').includes('&lt;img src=x'));
  // And a picture of it, which the next start paints in its place, of the window's size in pixels.
  await until('its picture', () => existsSync(picture));
  const size = await first.main.evaluate(() => `${innerWidth * devicePixelRatio}x${innerHeight * devicePixelRatio}`);
  expect(await desktop.run('identify', '-format', '%m %wx%h', picture)).toBe(`JPEG ${size}`);
  await first.quit();

  // Seen first, then the views are built in its place, which work as ever, and after a reload too. Their script is
  // fetched once the kept frame is painted, and they ask for the state once their own first frame is.
  const fromFrame = (log: string) => {
    const paint = log.indexOf('first paint');
    return paint >= 0 && paint < log.indexOf('served /assets/Main-') && paint < log.indexOf('snapshot asked');
  };
  const second = await Keldora.start(desktop);
  expect(fromFrame(second.process.stderr)).toBe(true);
  // The kept frame shows the state, so none is drawn for it.
  expect(second.process.stderr).not.toMatch(/^frame drawn/m);
  // Every style of the frame was in before its paint: one that came with the views' script would have left it bare.
  const afterPaint = second.process.stderr.slice(second.process.stderr.indexOf('first paint'));
  expect(afterPaint).not.toMatch(/^served \S+\.css after/m);
  await second.main.shows(hostile);
  await second.main.click('List');
  for (const { pid, name } of second.process.descendants())
    if (name === 'WebKitWebProces') process.kill(pid, 'SIGKILL');
  await expect.poll(() => second.process.stderr.split('content ready').length).toBe(3);
  await second.quit();

  // A picture that can't be decoded leaves the frame itself to stand in.
  writeFileSync(picture, Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a]));
  const undecoded = await Keldora.start(desktop);
  expect(fromFrame(undecoded.process.stderr)).toBe(true);
  await undecoded.main.shows(hostile);
  await undecoded.quit();

  // A frame that doesn't show the state, or none, gives way to one drawn for the state as the webview starts.
  for (const damaged of ['{"key":"0","html":"<p>Canva</p>"}', '{"key":', '<!--<script>', null]) {
    if (damaged === null) rmSync(frame, { force: true });
    else writeFileSync(frame, damaged);
    const next = await Keldora.start(desktop);
    expect(next.process.stderr).toMatch(/^frame drawn after/m);
    expect(fromFrame(next.process.stderr)).toBe(true);
    await next.main.shows(hostile);
    await next.quit();
  }
});

test('deleting everything leaves no trace in the folder or the keyring', async ({ desktop }) => {
  const unlock = 'printf open | exec gnome-keyring-daemon --foreground --unlock --components=secrets';
  desktop.spawn('sh', ['-c', unlock]);
  const entry = 'service app.keldora account imap:alex@example.com';
  await until('the keyring', () =>
    desktop.run('sh', '-c', `printf pw | secret-tool store --label=Keldora ${entry} && echo 1`),
  );
  const secrets = () => desktop.run('secret-tool', 'search', '--all', 'service', 'app.keldora');
  expect(await secrets()).not.toBe('');

  const keldora = await Keldora.start(desktop);
  const source = `INSERT INTO sources (kind, display_name, account, state) VALUES ('imap', 'Mail', 'alex@example.com', 'error')`;
  await desktop.run('sqlite3', '-cmd', '.timeout 9000', join(desktop.dataFolder, 'keldora.db'), source);
  await keldora.set({ onboarded: true });
  await keldora.addTrial('Quixotic', 9);
  await keldora.main.call('add_to_calendar');
  const traces = async () =>
    await desktop.run('sh', '-c', 'grep -rlE "Quixotic|alex@" "$0" || true', desktop.dataFolder);
  const pending = join(desktop.dataFolder, 'pending-reminders.json');
  await until('reminders to be planned', () => existsSync(pending) && readFileSync(pending, 'utf8') !== '[]');
  expect(await traces()).not.toBe('');

  await keldora.main.click('Settings');
  await keldora.main.click('Delete all data…');
  await keldora.main.settle();
  await desktop.screenshot('delete-all', await desktop.window('Keldora'));
  await keldora.main.click('Delete everything');
  await keldora.main.shows('Everything was deleted from this computer.');

  await expect.poll(traces).toBe('');
  expect(readFileSync(pending, 'utf8')).toBe('[]');
  expect(await secrets()).toBe('');
  expect(await keldora.state()).toMatchObject({ trials: [], sources: [], settings: { onboarded: false } });
  await keldora.main.shows('Set up Keldora');
});

test('under the loosest umask, all that Keldora and its pages write is the user’s alone', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['-c', 'umask 000 && exec "$0"', program], {}, '/bin/sh');
  await keldora.set({ onboarded: true, assistants: true });
  await keldora.addTrial('Figma', 5);
  await until('the pages to keep something', () => existsSync(join(desktop.dataFolder, 'pages')));

  const open: string[] = [];
  for (const entry of readdirSync(desktop.dataFolder, { recursive: true, withFileTypes: true })) {
    const path = join(entry.parentPath, entry.name);
    const mode = statSync(path).mode & 0o777;
    if (mode !== (entry.isDirectory() ? 0o700 : 0o600)) open.push(`${path} ${mode.toString(8)}`);
  }
  expect(open).toEqual([]);
  for (const folder of ['', 'pages', 'pages/cache'])
    expect(statSync(join(desktop.dataFolder, folder)).mode & 0o777).toBe(0o700);
});
