import { listen } from './channel';
import { Actions } from './store/actions.svelte';
import { Lists } from './store/lists.svelte';
import { Place } from './store/place.svelte';
import { Program } from './store/program.svelte';
import { Toasts } from './store/toasts.svelte';

export type { Decision } from './store/actions.svelte';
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
 * The page's one store, a part for each job: the program's state, where the page is, its toast, what it lists,
 * and what the user asks of the program. Views read the parts' members and change them only through their methods.
 */
class PageStore {
  readonly toasts = new Toasts();
  // The actions act on all the other parts, and so come last; the state's catch-up reaches `run` once it runs.
  readonly program: Program = new Program((call) => this.actions.run(call));
  readonly lists = new Lists(this.program);
  readonly place = new Place(this.program, this.lists);
  readonly actions = new Actions(this.program, this.place, this.lists, this.toasts);

  async start() {
    const { program, place, actions, toasts } = this;
    toasts.followActivity(document);
    const first = window.__KELDORA_FIRST__;
    // Held by the page's global, thousands of records would outlive the state that replaces them.
    delete window.__KELDORA_FIRST__;
    if (first) program.take(first);
    listen('changed', (change) => program.changed(change));
    listen('navigate', (route) => place.go(route));
    listen('assistant', (note) => actions.assisted(note));
    listen('picture', (read) => actions.pictured(read));
    program.followClock();

    // The first frame already has the injected state: asking again only after it is painted lets it come sooner.
    if (first) await afterFirstFrame();
    await program.catchUp();
    place.go(new URLSearchParams(location.search).get('tab') ?? '');
  }
}

export const pageStore = new PageStore();
