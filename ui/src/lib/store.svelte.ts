import { Assistants } from './actions/assistants';
import { Clipboard } from './actions/clipboard';
import { Data } from './actions/data';
import { Editor } from './actions/editor';
import { Feedback } from './actions/feedback';
import { Inboxes } from './actions/inboxes';
import { Island } from './actions/island';
import { Offers } from './actions/offers';
import type { Parts } from './actions/parts';
import { Records } from './actions/records';
import { Reminders } from './actions/reminders';
import { reporting } from './actions/run';
import { Settings } from './actions/settings';
import { Updates } from './actions/updates.svelte';
import { Windows } from './actions/windows';
import { listen } from './channel';
import { Lists } from './store/lists.svelte';
import { Place } from './store/place.svelte';
import { Program } from './store/program.svelte';
import { Toasts } from './store/toasts.svelte';

export type { Decision } from './actions/records';
export { isActive, isDated } from './store/lists.svelte';
export { tabs, type Sheet, type Tab } from './store/place.svelte';

/** Once the next frame is painted, or a moment later in a hidden window, which paints none. */
function afterFirstFrame() {
  return new Promise<void>((done) => {
    const hidden = setTimeout(done, 250);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(hidden);
        done();
      }),
    );
  });
}

/**
 * The page's one store, a part for each job: the program's state, where the page is, its toast, what it lists, and
 * the actions, one for each kind of thing that the user asks of the program, which call its commands and say how
 * they went. Views read the parts' members and change them only through their methods.
 */
class PageStore {
  readonly toasts = new Toasts();
  readonly #run = reporting(this.toasts);
  readonly program = new Program(this.#run);
  readonly lists = new Lists(this.program);
  readonly place = new Place(this.program, this.lists);

  /** What the actions are handed, each only those that it needs. */
  readonly #parts: Parts = {
    program: this.program,
    place: this.place,
    lists: this.lists,
    toasts: this.toasts,
    run: this.#run,
  };

  readonly records = new Records(this.#parts);
  readonly editor = new Editor(this.#parts);
  readonly reminders = new Reminders(this.#parts);
  readonly inboxes = new Inboxes(this.#parts);
  readonly offers = new Offers(this.#parts);
  readonly settings = new Settings(this.#parts);
  readonly updates = new Updates(this.#parts);
  readonly data = new Data(this.#parts);
  readonly assistants = new Assistants(this.#parts, this.records);
  readonly feedback = new Feedback(this.#parts);
  readonly clipboard = new Clipboard(this.#parts);
  readonly windows = new Windows(this.#parts);
  readonly island = new Island(this.#parts);

  async start() {
    const { program, place, assistants, editor, toasts } = this;
    toasts.followActivity(document);
    const first = window.__KELDORA_FIRST__;
    const version = window.__KELDORA_FIRST_VERSION__ ?? null;
    // Held by the page's global, thousands of records would outlive the state that replaces them.
    delete window.__KELDORA_FIRST__;
    delete window.__KELDORA_FIRST_VERSION__;
    if (first) program.take(first, version);
    listen('changed', (change) => program.changed(change));
    listen('navigate', (route) => place.go(route));
    listen('assistant', (note) => assistants.assisted(note));
    listen('picture', (read) => editor.pictured(read));
    program.followClock();

    // The first frame already has the injected state, and asking only whether it is still the last, after it is
    // painted, lets it come sooner. A change made before the page listened then still reaches it.
    if (first) await afterFirstFrame();
    await program.catchUp();
    place.go(new URLSearchParams(location.search).get('tab') ?? '');
  }
}

export const pageStore = new PageStore();
