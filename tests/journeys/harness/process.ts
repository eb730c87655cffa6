import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

/** Tries until `attempt` gives something other than false, null, undefined or an exception. */
export async function until<T>(what: string, attempt: () => T | Promise<T>): Promise<NonNullable<T>> {
  const deadline = Date.now() + 45_000;
  for (;;) {
    let cause: unknown;
    try {
      const outcome = await attempt();
      if (outcome !== false && outcome != null) return outcome;
    } catch (error) {
      cause = error;
    }
    if (Date.now() > deadline) throw new Error(`Waited in vain for ${what}`, { cause });
    await sleep(50);
  }
}

/** The ports given out already, to journeys that run side by side. */
const givenOut = new Set<number>();

/** The ports that the system takes the local ends of connections from: of ours, of other journeys' and of any program. */
const [firstOfTheSystems, lastOfTheSystems] = readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8')
  .trim()
  .split(/\s+/)
  .map(Number);

/** Whether a port is free now, to listen on. */
function isFree(port: number): Promise<boolean> {
  const server = createServer();
  return new Promise((free) => {
    server.once('error', () => free(false));
    server.listen(port, '127.0.0.1', () => server.close(() => free(true)));
  });
}

/**
 * Where ports are chosen from: the wider of the unprivileged ports below the system's range and those above it, or
 * all of them where the system leaves neither a thousand wide.
 */
const [first, end] = (() => {
  const below = [1024, firstOfTheSystems];
  const above = [lastOfTheSystems + 1, 65_536];
  const width = ([from, to]: number[]) => to - from;
  const wider = width(below) >= width(above) ? below : above;
  return width(wider) >= 1000 ? wider : [1024, 65_536];
})();

/**
 * A port that is free now and that no other journey of this run has been given, outside the system's range: one
 * of that range that is free now may be the local end of any connection a moment later, before the program that is
 * given it listens there, as happened under load.
 */
export async function freePort(): Promise<number> {
  for (;;) {
    const port = first + Math.floor(Math.random() * (end - first));
    if (givenOut.has(port) || !(await isFree(port))) continue;
    givenOut.add(port);
    return port;
  }
}

/** A running program and all that it has written. */
export class Process {
  stdout = '';
  stderr = '';
  /** The exit status, or the name of the signal that ended it. */
  readonly ended: Promise<number | string>;
  readonly child: ChildProcess;

  constructor(
    readonly command: string,
    args: string[],
    env: NodeJS.ProcessEnv,
  ) {
    // In a process group of its own, so that whatever it starts can be ended with it.
    this.child = spawn(command, args, { env, cwd: env.HOME, detached: true });
    this.child.stdout!.setEncoding('utf8').on('data', (text) => (this.stdout += text));
    this.child.stderr!.setEncoding('utf8').on('data', (text) => (this.stderr += text));
    const drained = new Promise((closed) => this.child.on('close', closed));
    this.ended = new Promise((end) => {
      this.child.on('error', (error) => end(error.message));
      // What it has started may keep its pipes open long after it has gone.
      this.child.on('exit', (status, signal) => Promise.race([drained, sleep(500)]).then(() => end(status ?? signal!)));
    });
  }

  firstLine(): Promise<string> {
    return until(`a line from ${this.command}`, () => this.stdout.match(/^(.*)\n/)?.[1]);
  }

  /** Whether it listens on that port itself. A port that was free when chosen may be another program's by then. */
  listensOn(port: number): boolean {
    const sockets = ['/proc/net/tcp', '/proc/net/tcp6']
      .filter((table) => existsSync(table))
      .flatMap((table) => readFileSync(table, 'utf8').split('\n').slice(1))
      .map((line) => line.trim().split(/\s+/))
      // The local address's port, in hexadecimal, of a socket that listens (state 0A).
      .filter(([, local, , state]) => state === '0A' && parseInt(local.split(':')[1], 16) === port)
      .map((fields) => `socket:[${fields[9]}]`);
    const folder = `/proc/${this.child.pid}/fd`;
    try {
      return readdirSync(folder).some((fd) => {
        try {
          return sockets.includes(readlinkSync(`${folder}/${fd}`));
        } catch {
          return false; // closed while being read
        }
      });
    } catch {
      return false; // it has ended
    }
  }

  /**
   * Its children, theirs, and so on. The system cuts a name to 15 characters. A process that ends while it is
   * being read, or a thread of it, is one that it no longer has.
   */
  descendants(pid = this.child.pid): { pid: number; name: string }[] {
    const read = <Value>(path: string, reader: (path: string) => Value) => {
      try {
        return reader(path);
      } catch {
        return null;
      }
    };
    const text = (path: string) => read(path, (at) => readFileSync(at, 'utf8'));
    return (read(`/proc/${pid}/task`, (at) => readdirSync(at)) ?? [])
      .flatMap((thread) => text(`/proc/${pid}/task/${thread}/children`)?.match(/\d+/g) ?? [])
      .map(Number)
      .flatMap((child) => {
        const name = text(`/proc/${child}/comm`);
        return name === null ? [] : [{ pid: child, name: name.trim() }, ...this.descendants(child)];
      });
  }

  /** Ends it and all that it has started, by force if asking is not enough. */
  async end(): Promise<void> {
    this.signalGroup('SIGTERM');
    await Promise.race([this.ended, sleep(5000, undefined, { ref: false })]);
    this.signalGroup('SIGKILL');
    await this.ended;
  }

  private signalGroup(signal: NodeJS.Signals): void {
    try {
      if (this.child.pid) process.kill(-this.child.pid, signal);
    } catch {
      // They have all gone already.
    }
  }
}
