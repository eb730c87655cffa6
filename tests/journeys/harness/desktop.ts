import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { Process, until } from './process';

export const buildFolder = resolve(import.meta.dirname, '../../../build/test');

// No service is started on demand: what is on this bus is what the journey has put there.
const busConfiguration = `<busconfig>
  <type>session</type>
  <listen>unix:runtime=yes</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>`;

/** A screen, a window manager, a session bus and a home, shared with nobody. */
export class Desktop {
  readonly home = mkdtempSync(join(tmpdir(), 'keldora-'));
  readonly dataFolder = join(this.home, '.local/share/app.keldora');
  /** What every program on this desktop is started with. */
  readonly env: Record<string, string> = {
    PATH: process.env.PATH!,
    HOME: this.home,
    XDG_RUNTIME_DIR: join(this.home, 'run'),
    LANG: 'C.UTF-8',
    TZ: 'UTC',
    NO_AT_BRIDGE: '1',
    KELDORA_NO_BROWSER: '1',
    // GTK and WebKit leave much for the system to free. The libraries' own tests look for leaks.
    ASAN_OPTIONS: 'detect_leaks=0',
  };
  private readonly processes: Process[] = [];

  async start(screen: string): Promise<void> {
    mkdirSync(this.env.XDG_RUNTIME_DIR, { mode: 0o700 });
    const display = this.spawn('Xvfb', ['-displayfd', '1', '-noreset', '-screen', '0', `${screen}x24`]);
    const bus = this.spawn('dbus-daemon', ['--print-address', '--config-file', this.write('bus', busConfiguration)]);
    this.env.DISPLAY = `:${await display.firstLine()}`;
    this.env.DBUS_SESSION_BUS_ADDRESS = await bus.firstLine();

    await this.spawn('openbox', ['--startup', 'echo ready']).firstLine();
  }

  /** Starts a program that ends with the desktop at the latest. */
  spawn(command: string, args: string[] = [], env: NodeJS.ProcessEnv = {}): Process {
    const started = new Process(command, args, { ...this.env, ...env });
    this.processes.push(started);
    return started;
  }

  /** Runs a program that has to succeed, and gives its output. */
  async run(command: string, ...args: string[]): Promise<string> {
    const running = this.spawn(command, args);
    const status = await running.ended;
    this.processes.splice(this.processes.indexOf(running), 1);
    if (status !== 0) throw new Error(`${command} ${args.join(' ')} ended with ${status}: ${running.stderr}`);
    return running.stdout.trim();
  }

  /** Writes a file below the home, and gives its path. */
  write(name: string, content: string | Uint8Array, mode = 0o600): string {
    const path = join(this.home, name);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, content, { mode });
    return path;
  }

  /** The ids of the windows that can be seen and have exactly this title. */
  async windows(title: string): Promise<string[]> {
    const found = await this.run('xdotool', 'search', '--onlyvisible', '--name', `^${title}$`).catch(() => '');
    return found.split('\n').filter(Boolean);
  }

  window(title: string): Promise<string> {
    return until(`a window called ${title}`, async () => (await this.windows(title))[0]);
  }

  /** Where a window's content is on the screen. */
  async geometry(window: string): Promise<{ x: number; y: number; width: number; height: number }> {
    const text = await this.run('xwininfo', '-id', window);
    const read = (label: string) => Number(text.match(new RegExp(`${label}: +(-?\\d+)`))![1]);
    return {
      x: read('Absolute upper-left X'),
      y: read('Absolute upper-left Y'),
      width: read('Width'),
      height: read('Height'),
    };
  }

  /** Saves the screen, or one window, in build/test/screenshots/. */
  async screenshot(name: string, window = 'root'): Promise<string> {
    const path = join(buildFolder, 'screenshots', `${name.replace(/\W+/g, '-')}.png`);
    mkdirSync(dirname(path), { recursive: true });
    await this.run('import', '-window', window, path);
    return path;
  }

  async leaveEvidence(journey: string): Promise<void> {
    for (const { command, stderr } of this.processes) if (stderr) console.error(`${command} wrote:\n${stderr}`);
    console.error(`The screen was: ${await this.screenshot(`failed-${journey}`)}`);
  }

  async end(): Promise<void> {
    for (const running of this.processes.toReversed()) await running.end();
    rmSync(this.home, { recursive: true, force: true, maxRetries: 3 });

    const caught = this.processes.find(({ stderr }) => /AddressSanitizer|runtime error:/.test(stderr));
    if (caught) throw new Error(`A sanitizer stopped ${caught.command}:\n${caught.stderr}`);
  }
}
