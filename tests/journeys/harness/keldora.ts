import { join } from 'node:path';
import { buildFolder, type Desktop } from './desktop';
import { Driver } from './driver';
import { Page, type View } from './page';
import { freePort, until, type Process } from './process';

export const program = join(buildFolder, 'bin/keldora');

/** What WebKit writes when the inspector's port is taken. */
const inspectorRefused = 'Failed to start remote inspector server';

/** A day as the program writes it. The desktop's zone is UTC. */
export function daysFromToday(days: number): string {
  return new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
}

/** The running application. */
export class Keldora {
  private constructor(
    readonly process: Process,
    private readonly driver: Driver,
    readonly main: Page,
  ) {}

  /** Returns once the main page has taken its first state. */
  static async start(
    desktop: Desktop,
    args: string[] = [],
    env: NodeJS.ProcessEnv = {},
    file = program,
  ): Promise<Keldora> {
    // A port that was free when chosen may be another program's by the time that WebKit listens on it: the program
    // then starts without an inspector, and the driver would reach that other program instead. Such a start is ended
    // as soon as it says so, and made anew on another port.
    for (let attempt = 1; ; ++attempt) {
      const inspector = `127.0.0.1:${await freePort()}`;
      const process = desktop.spawn(file, args, { WEBKIT_INSPECTOR_SERVER: inspector, KELDORA_TIMING: '1', ...env });
      const started = await until(
        'Keldora to start',
        () => (process.stderr.includes(inspectorRefused) && 'refused') || process.stderr.includes('content ready'),
      );
      if (started !== 'refused') {
        const driver = await Driver.attach(desktop, inspector);
        return new Keldora(process, driver, await Page.open(driver, 'main'));
      }
      await process.end();
      if (attempt === 3) throw new Error(`Keldora's inspector could not listen, the last time on ${inspector}`);
    }
  }

  /** Waits for that window to exist. */
  page(view: View): Promise<Page> {
    return Page.open(this.driver, view);
  }

  state(): Promise<any> {
    return this.main.call('snapshot');
  }

  async trial(service: string): Promise<any> {
    return (await this.state()).trials.find((trial: any) => trial.service === service);
  }

  /** Saves the settings with these keys changed. */
  async set(patch: object): Promise<void> {
    await this.main.call('save_settings', { settings: { ...(await this.state()).settings, ...patch } });
  }

  /** Adds a running trial of €9.99 a month, and gives its id. */
  addTrial(service: string, daysLeft: number, more: object = {}): Promise<number> {
    const terms = { price_minor: 999, currency: 'EUR', billing_period: 'monthly', source: 'Added by you', notes: '' };
    return this.main.call('save_trial', { draft: { service, ends_on: daysFromToday(daysLeft), ...terms, ...more } });
  }

  /** Asks it to quit, as a logout does, and gives its exit status. */
  quit(): Promise<number | string> {
    this.process.child.kill('SIGTERM');
    return this.process.ended;
  }
}
