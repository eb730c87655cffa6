import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createConnection } from 'node:net';
import { dirname, join } from 'node:path';
import { expect, onTestFinished } from 'vitest';
import { daysFromToday, Keldora, program, test, until, type Desktop } from './harness';

/** An assistant that has started the bridge. Unless told otherwise, it gives it no display and no bus. */
async function assistant(desktop: Desktop, [command, ...args]: string[], env?: Record<string, string>) {
  const client = new Client({ name: 'journey', title: 'Claude', version: '1' });
  await client.connect(new StdioClientTransport({ command, args, env: env ?? { HOME: desktop.home } }));
  onTestFinished(() => client.close());

  const called = new Set<string>();
  async function call(name: string, values: Record<string, unknown> = {}) {
    called.add(name);
    const { content, isError }: any = await client.callTool({ name, arguments: values });
    if (isError) throw new Error(content[0].text);
    return JSON.parse(content[0].text);
  }
  /** The names of the tools that the bridge lists. */
  async function listed() {
    return (await client.listTools()).tools.map((tool) => tool.name).sort();
  }
  return { call, called, listed };
}

function copyOfProgram(desktop: Desktop, folder: string) {
  const copy = join(desktop.home, folder, 'keldora');
  mkdirSync(dirname(copy));
  copyFileSync(program, copy);
  return copy;
}

test('an assistant uses every tool, and the user sees what it does', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true, subscriptions: true, assistants: true });
  const { call, called, listed } = await assistant(desktop, [program, '--mcp']);
  const tools = await listed();

  const { id } = await call('add_trial', { service: 'Netflix', ends_on: daysFromToday(10), price: 13.99 });
  await keldora.main.shows('Claude added Netflix.');
  expect(await call('list_trials')).toMatchObject({ trials: [{ id, price: '€13.99', days_left: 10 }] });
  expect(await call('list_subscriptions')).toMatchObject({ subscriptions: [] });
  expect(await call('how_to_cancel', { id })).toMatchObject({ page: 'https://www.netflix.com/cancelplan' });
  expect(await call('remind_later', { id })).toEqual({ id, next_reminder: `${daysFromToday(1)} 09:00` });
  expect(await call('keep_trial', { id })).toEqual({ id, result: 'Netflix is now kept.' });
  expect(await call('reopen_trial', { id })).toEqual({ id, result: 'Netflix is now running.' });

  await call('mark_cancelled', { id, confirmation: 'Your membership has ended.' });
  await keldora.main.shows('Claude marked as cancelled: Netflix.');
  await keldora.main.click('Undo');
  await expect.poll(async () => (await keldora.trial('Netflix')).status).toBe('active');

  expect([...called].sort()).toEqual(tools);

  await keldora.set({ assistants: false });
  await expect(call('list_trials')).rejects.toThrow("Keldora isn't letting assistants in.");
});

test('a data folder given as empty text is still the one the bridge was told of', async ({ desktop }) => {
  const { call, listed } = await assistant(desktop, [program, '--mcp'], { KELDORA_DATA_DIR: '' });
  expect(await listed()).toContain('list_trials');
  await expect(call('list_trials')).rejects.toThrow("Keldora isn't letting assistants in.");
});

test('the bridge of an installed Keldora starts it, without its window', async ({ desktop }) => {
  const first = await Keldora.start(desktop);
  await first.set({ assistants: true });
  await first.quit();

  const installed = copyOfProgram(desktop, 'opt');
  desktop.write('opt/installed', '');
  const { call } = await assistant(desktop, [installed, '--mcp'], desktop.env);
  // On a busy machine the start may outlast one call's patience.
  expect(await until('an answer', () => call('list_trials'))).toMatchObject({ trials: [] });
  expect(await desktop.windows('Keldora')).toEqual([]);
  await desktop.run('pkill', '-f', `^${installed} --hidden`);
});

test('Keldora registers with both Claude apps, from a path with a quote and a space', async ({ desktop }) => {
  const log = join(desktop.home, 'claude.log');
  desktop.write('.local/bin/claude', `#!/bin/sh\nprintf '[%s]' "$@" >> ${log}\necho >> ${log}\n`, 0o700);
  const opened = join(desktop.home, 'opened');
  const app = desktop.write(
    'claude-app',
    `#!/bin/sh\nprintf %s "$1" > ${opened}.new && mv ${opened}.new ${opened}\n`,
    0o700,
  );
  desktop.write(
    '.local/share/applications/claude.desktop',
    `[Desktop Entry]\nType=Application\nName=Claude\nExec=${app} %f\n`,
  );

  const copy = copyOfProgram(desktop, "Alex's apps");
  const keldora = await Keldora.start(desktop, [], { TMPDIR: desktop.home }, copy);
  await keldora.set({ onboarded: true, assistants: true });
  await keldora.main.click('Settings');

  await keldora.main.click('Add to Claude Code');
  await keldora.main.shows('Claude Code knows Keldora now.');
  const added = `[mcp][add][--scope][user][keldora][--][${copy}][--mcp]\n`;
  await desktop.run('sh', '-c', `PATH=~/.local/bin; ${(await keldora.main.call('assistant_setup')).command}`);
  expect(readFileSync(log, 'utf8')).toBe(`[mcp][remove][--scope][user][keldora]\n${added}${added}`);

  await keldora.main.click('Add to the Claude app');
  await until('the extension to be opened', () => existsSync(opened));
  const extension = readFileSync(opened, 'utf8');
  expect(statSync(dirname(extension)).mode & 0o777).toBe(0o700);

  const unpacked = join(desktop.home, 'extension');
  await desktop.run('unzip', extension, '-d', unpacked);
  const { server, compatibility, tools } = JSON.parse(readFileSync(join(unpacked, 'manifest.json'), 'utf8'));
  const { command, args } = server.mcp_config;
  const { call, listed } = await assistant(desktop, [command, args[0].replace('${__dirname}', unpacked)]);
  expect(compatibility.platforms).toEqual(['linux']);
  expect(tools.map((tool: { name: string }) => tool.name).sort()).toEqual(await listed());
  expect(await call('list_trials')).toMatchObject({ trials: [] });
});

test('idle connections to the socket, under a memory limit, neither stop Keldora nor keep assistants out', async ({
  desktop,
}) => {
  const keldora = await Keldora.start(desktop);
  await keldora.set({ onboarded: true, assistants: true });
  const pid = keldora.process.child.pid!;
  // Room for the program's own work, and for a few dozen threads' stacks at most.
  const size = Number(/VmSize:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))![1]) * 1024;
  await desktop.run('prlimit', `--pid=${pid}`, `--as=${size + 512 * 2 ** 20}`);

  const socket = join(desktop.dataFolder, 'assistants.sock');
  const idle = Array.from({ length: 300 }, () => createConnection(socket).on('error', () => {}));
  onTestFinished(() => idle.forEach((connection) => connection.destroy()));
  // All but the few that are served are closed at once.
  await until('the rest to be turned away', () => idle.filter((connection) => connection.closed).length >= 290);
  idle.forEach((connection) => connection.destroy());

  await keldora.addTrial('Figma', 5);
  const { call } = await assistant(desktop, [program, '--mcp']);
  expect(await call('list_trials')).toMatchObject({ trials: [{ service: 'Figma' }] });
  expect(await Promise.race([keldora.process.ended, 'running'])).toBe('running');
});
