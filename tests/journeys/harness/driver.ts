import type { Desktop } from './desktop';
import { freePort, until } from './process';

async function request(method: string, address: string, body?: object): Promise<any> {
  const response = await fetch(address, { method, body: body && JSON.stringify(body) });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`${value.error}: ${value.message}`);
  return value;
}

/** A WebDriver session with a program that is running already. */
export class Driver {
  private window?: string;

  private constructor(private readonly session: string) {}

  static async attach(desktop: Desktop, target: string): Promise<Driver> {
    // Until one listens: a driver whose port another program took meanwhile ends, and another may answer there.
    const port = await until('a driver of our own', async () => {
      const port = await freePort();
      const driver = desktop.spawn('WebKitWebDriver', [`--port=${port}`, `--target=${target}`]);
      const ended = () => driver.child.exitCode !== null || driver.child.signalCode !== null;
      const listening = await until(
        'the driver to listen or end',
        () => driver.listensOn(port) || (ended() && 'ended'),
      );
      return listening === true && port;
    });

    const root = `http://127.0.0.1:${port}`;
    await until('the driver', () => request('GET', `${root}/status`));
    const { sessionId } = await request('POST', `${root}/session`, { capabilities: {} });
    return new Driver(`${root}/session/${sessionId}`);
  }

  /** Only when needed, since switching may move the focus. */
  async switchTo(handle: string): Promise<void> {
    if (handle === this.window) return;
    await this.post('/window', { handle });
    this.window = handle;
  }

  get(path: string): Promise<any> {
    return request('GET', this.session + path);
  }

  post(path: string, body: object = {}): Promise<any> {
    return request('POST', this.session + path, body);
  }
}
