import { appendFileSync, existsSync, readFileSync, readdirSync, readlinkSync, realpathSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { machine } from 'node:os';
import { join } from 'node:path';
import { expect, onTestFinished } from 'vitest';
import { Keldora, buildFolder, test, until, type Desktop } from './harness';

const packageScript = join(import.meta.dirname, '../../packaging/package.sh');

/** Makes both packages of the tests' build, and gives their paths. */
async function makePackages(desktop: Desktop): Promise<{ archive: string; deb: string }> {
  const made = await desktop.run('env', 'DPKG_DEB_COMPRESSOR_TYPE=none', packageScript, buildFolder, 'packages');
  const [archive, deb] = made.split('\n').map((path) => join(desktop.home, path));
  return { archive, deb };
}

/** What the application is told to find a feed that offers this archive as version 9.0.0. */
async function publish(desktop: Desktop, archive: string): Promise<NodeJS.ProcessEnv> {
  await desktop.run('minisign', '-G', '-W', '-s', 'key', '-p', 'key.pub');
  await desktop.run('minisign', '-S', '-s', 'key', '-t', `version:9.0.0 platform:linux-${machine()}`, '-m', archive);
  const signature = readFileSync(`${archive}.minisig`, 'base64');

  const site = createServer(({ url, headers }, response) => {
    const platforms = { [`linux-${machine()}`]: { url: `http://${headers.host}/archive`, signature } };
    response.end(url === '/archive' ? readFileSync(archive) : JSON.stringify({ version: '9.0.0', platforms }));
  });
  await new Promise<void>((listening) => site.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void site.close());
  return {
    KELDORA_UPDATE_URL: `http://127.0.0.1:${(site.address() as AddressInfo).port}/latest.json`,
    KELDORA_UPDATE_KEY: readFileSync(join(desktop.home, 'key.pub'), 'base64'),
    KELDORA_UPDATE_PLAIN_HTTP: '1',
  };
}

async function expectDesktopFiles(desktop: Desktop, share: string): Promise<void> {
  const entries = ['app.keldora.desktop', 'app.keldora.widget.desktop'].map((name) => `${share}/applications/${name}`);
  expect(await desktop.run('desktop-file-validate', '--no-hints', ...entries)).toBe('');
  expect(await desktop.run('identify', '-format', '%wx%h', `${share}/icons/hicolor/48x48/apps/app.keldora.png`)).toBe(
    '48x48',
  );
}

test('the archive installs; its program finds the helper, takes a link and updates itself', async ({ desktop }) => {
  const { archive } = await makePackages(desktop);
  await desktop.run('tar', '-xf', archive);
  await desktop.run('./keldora/install.sh');
  await expectDesktopFiles(desktop, join(desktop.home, '.local/share'));
  expect(readdirSync(join(desktop.home, '.local/bin'))).toEqual(['keldora', 'keldora-widget']);
  expect(existsSync(join(desktop.home, '.local/share/man/man1/keldora.1.gz'))).toBe(true);

  const lib = realpathSync(join(desktop.home, '.local/lib'));
  const installed = join(lib, 'keldora/keldora');
  appendFileSync(join(lib, 'keldora/install.sh'), '# The old version.\n');
  const feed = await publish(desktop, archive);
  const old = await Keldora.start(desktop, ['--hidden', '--kept'], feed, join(desktop.home, '.local/bin/keldora'));
  await old.set({ onboarded: true });
  await old.addTrial('Figma', 5);
  // Without a helper, nothing is written for the widget.
  await expect
    .poll(() => readFileSync(join(desktop.dataFolder, 'widget/widget-snapshot.json'), 'utf8'))
    .toContain('Figma');

  await desktop.run('gio', 'open', 'keldora://settings');
  await desktop.window('Keldora');
  await old.main.shows('Keldora 9.0.0 is out.');
  await old.main.settle();
  await desktop.screenshot('update-offered');

  await old.main.click('Update and restart');
  expect(await old.process.ended).toBe(0);
  const pid = Number(await desktop.run('xdotool', 'getwindowpid', await desktop.window('Keldora')));
  try {
    expect(readlinkSync(`/proc/${pid}/exe`)).toBe(installed);
    expect(readFileSync(`/proc/${pid}/cmdline`, 'utf8')).toBe(`${installed}\0--kept\0`);
    expect(readFileSync(join(lib, 'keldora/install.sh'), 'utf8')).not.toContain('The old version');
    expect(readdirSync(lib)).toEqual(['keldora']);
    // The main window, and not the dialog that says why it can't start.
    expect((await desktop.geometry(await desktop.window('Keldora'))).width).toBeGreaterThan(800);
  } finally {
    process.kill(pid);
    await until('the new version to quit', async () => (await desktop.windows('Keldora')).length === 0);
  }
});

test('the Debian package declares what it needs, and leaves updating to the package manager', async ({ desktop }) => {
  const { deb } = await makePackages(desktop);
  const depends = await desktop.run('dpkg-deb', '--field', deb, 'Depends');
  for (const needed of ['libwebkit2gtk-4.1', 'libtesseract', 'libsodium', 'glib-networking'])
    expect(depends).toContain(needed);
  expect(await desktop.run('apt-get', 'install', '--simulate', deb)).toContain('Inst keldora');

  await desktop.run('dpkg-deb', '--extract', deb, 'root');
  const usr = join(desktop.home, 'root/usr');
  await expectDesktopFiles(desktop, join(usr, 'share'));
  expect(existsSync(join(usr, 'lib/keldora/installed'))).toBe(true);
  // The helper is for Keldora alone, so it stays off PATH.
  expect(readdirSync(join(usr, 'bin'))).toEqual(['keldora', 'keldora-widget']);

  const keldora = await Keldora.start(desktop, [], {}, join(usr, 'bin/keldora'));
  await expect(keldora.main.call('update_install')).rejects.toThrow('Update it the way you installed it.');
  await keldora.set({ onboarded: true });
  await keldora.addTrial('Figma', 5);
  // Written for the widget only once the program has found its helper.
  await expect
    .poll(() => readFileSync(join(desktop.dataFolder, 'widget/widget-snapshot.json'), 'utf8'))
    .toContain('Figma');
});
