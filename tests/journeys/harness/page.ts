import type { Driver } from './driver';
import { until } from './process';

export type View = 'main' | 'popover' | 'island';

/** The usable control whose label is `name`, else the first whose label begins with it. */
function findControl(name: string): Element | undefined {
  const controls = [...document.querySelectorAll('button, a, label, summary, [role^=menuitem], [role=tab]')].filter(
    (control) => control.getClientRects().length > 0 && !control.closest('[inert]') && !control.matches(':disabled'),
  );
  const labels = (control: Element) =>
    [control.ariaLabel, (control as HTMLElement).innerText].map((label) => label?.replace(/\s+/g, ' ').trim());
  const found =
    controls.find((control) => labels(control).includes(name)) ??
    controls.find((control) => labels(control).some((label) => label?.startsWith(name)));

  // A click would miss a control that is still on its way.
  const moves = ({ effect, playState }: Animation) =>
    playState === 'running' && (effect as KeyframeEffect).target?.contains(found ?? null);
  return document.getAnimations().some(moves) ? undefined : found;
}

/** Calls a command beside the page's own calls, whose ids count upwards. */
function callCommand(id: number, command: string, args: object): Promise<object> {
  const page = window as any;
  const receive = page.__KELDORA_RECEIVE__;
  return new Promise((answer) => {
    page.__KELDORA_RECEIVE__ = (message: { id?: number }) => (message.id === id ? answer(message) : receive(message));
    page.webkit.messageHandlers.keldora.postMessage(JSON.stringify({ id, command, args }));
  });
}

/** One window's page, used as a person would. Whatever is not there yet is waited for. */
export class Page {
  private lastCall = 0;

  constructor(
    private readonly driver: Driver,
    private readonly handle: string,
  ) {}

  static open(driver: Driver, view: View): Promise<Page> {
    return until(`the ${view} page`, async () => {
      for (const handle of await driver.get('/window/handles')) {
        const page = new Page(driver, handle);
        const shown = await page.evaluate(
          () => '__KELDORA_RECEIVE__' in window && (new URLSearchParams(location.search).get('view') ?? 'main'),
        );
        if (shown === view) return page;
      }
    });
  }

  /** Runs a function in the page. It can use nothing from outside but its arguments. */
  async evaluate<Arguments extends unknown[], T>(script: (...args: Arguments) => T, ...args: Arguments) {
    await this.driver.switchTo(this.handle);
    const outcome = this.driver.post('/execute/sync', { script: `return (${script})(...arguments)`, args });
    return outcome as Promise<Awaited<T>>;
  }

  /** Gives a command's result, or throws its error. */
  async call(command: string, args: object = {}): Promise<any> {
    const answer: { result?: unknown; error?: string } = await this.evaluate(
      callCommand,
      --this.lastCall,
      command,
      args,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.result;
  }

  /** What can be read in the first element that matches; empty when there is none. */
  text(selector = 'body'): Promise<string> {
    return this.evaluate(
      (selector) => document.querySelector<HTMLElement>(selector)?.innerText.replace(/\s+/g, ' ').trim() ?? '',
      selector,
    );
  }

  async shows(text: string): Promise<void> {
    await until(`the page to show "${text}"`, async () => (await this.text()).includes(text));
  }

  /** Clicks a button, tab, link or menu item by its text or its accessible label. */
  async click(name: string): Promise<void> {
    await until(`"${name}" to take a click`, async () => {
      await this.driver.post(`${await this.element(findControl, name)}/click`);
      return true;
    });
  }

  /** Types at the end of a field. */
  async type(selector: string, text: string): Promise<void> {
    const field = await until(selector, () => this.element((wanted) => document.querySelector(wanted), selector));
    await this.driver.post(`${field}/value`, { text });
  }

  /** Types over what a field holds. */
  async replace(selector: string, text: string): Promise<void> {
    await until(selector, () =>
      this.evaluate((wanted) => {
        document.querySelector<HTMLInputElement>(wanted)!.value = '';
        return true;
      }, selector),
    );
    await this.type(selector, text);
  }

  /** Waits until nothing moves, for a picture or a measurement. */
  async settle(): Promise<void> {
    await until('the page to come to rest', () =>
      this.evaluate(async () => {
        await document.fonts.ready;
        await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));
        const ends = (animation: Animation) => animation.effect?.getComputedTiming().endTime !== Infinity;
        return !document.getAnimations().some((animation) => animation.playState === 'running' && ends(animation));
      }),
    );
  }

  private async element(find: (wanted: string) => Element | null | undefined, wanted: string): Promise<string> {
    const reference = await this.evaluate(find, wanted);
    if (!reference) throw new Error(`There is no ${wanted}`);
    return `/element/${Object.values(reference)[0]}`;
  }
}
