import { api } from './api';
import { applyChange, type StateChange } from './changes';
import { errorText, listen } from './channel';
import { clearLocal, readLocal, writeLocal } from './local';
import { landOnEntry } from './landing';
import type { Dated, Day, Events, QuickGuess, Settings, SourceKind, Status, TrialView, UiState } from './types';
import { keepUnchanged } from './unchanged';
import { compareTexts, plural, statusChangeText } from './words';

export const tabs = ['timeline', 'list', 'settings'] as const;
export type Tab = (typeof tabs)[number];

export type Sheet =
  | { kind: 'trial'; trial: TrialView | null; filled?: QuickGuess }
  | { kind: 'email' | 'wrong' | 'refund'; trial: TrialView }
  | { kind: 'inbox'; start?: SourceKind }
  | { kind: 'category'; name: string }
  | { kind: 'check' | 'clean-up' | 'feedback' | 'delete-all' };

interface Toast {
  text: string;
  undo?: () => void;
}

/** The user's answer about one find. */
export interface Decision {
  trial: TrialView;
  mine: boolean;
  ends_on: Day | null;
}

export const isActive = (trial: TrialView) => trial.status === 'active';
export const isDated = (trial: TrialView): trial is Dated =>
  isActive(trial) && !!trial.ends_on && (trial.days_left ?? -1) >= 0;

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
 * The program's latest state, and what the page itself remembers. The state is never edited here: each change
 * from the program makes a new one of the last (`applyChange`), or replaces it whole when it doesn't fit, so after
 * any command a page shows what the program made of it.
 */
class PageStore {
  snap = $state.raw<UiState | null>(null);
  tab = $state<Tab>('timeline');
  sheet = $state.raw<Sheet | null>(null);
  toast = $state.raw<Toast | null>(null);
  selected = $state<number | null>(null);
  /** The entry whose cancel page was opened. The page asks whether it was cancelled. */
  asking = $state<number | null>(null);
  /** The list's filter. The empty text stands for the entries without a category. */
  category = $state<string | null>(null);
  seen = $state(readLocal('seen', 0));
  updating = $state(false);

  #known = $state.raw(readLocal('known', []));
  #clock = $state(Date.now());
  #toastTimer?: number;
  #toastHeld = new Set<'pointer' | 'focus'>();
  #busy = false;
  #saving = Promise.resolve(true);
  #savesWaiting = 0;
  #saved: Partial<Settings> = {};
  /** Of the program's state that `snap` is; null before the first that says. */
  #version: number | null = null;
  #catchingUp: Promise<boolean> | null = null;

  /** For views, which are drawn only once there is a state. */
  get state() {
    return this.snap!;
  }
  get settings() {
    return this.state.settings;
  }

  now = $derived(this.snap?.demo ? Date.parse(this.snap.now) : this.#clock);
  withSubs = $derived(this.snap?.settings.subscriptions ?? false);
  items = $derived(this.snap?.trials.filter(({ kind }) => kind === 'trial' || this.withSubs) ?? []);
  subs = $derived(this.items.filter(({ kind }) => kind === 'subscription'));
  dated = $derived(this.items.filter(isDated));
  running = $derived(this.dated.filter(({ kind }) => kind === 'trial'));
  review = $derived(this.items.filter(({ status }) => status === 'detected'));
  fresh = $derived(this.newer(this.seen));
  categories = $derived([...new Set(this.items.flatMap(({ category }) => category ?? []))].sort(compareTexts));
  current = $derived(this.dated.find(({ id }) => id === this.selected) ?? this.running.at(0) ?? this.dated.at(0));

  /** What was found in mail after the entry `since`, without the user having been asked. */
  newer(since: number) {
    return this.items.filter(
      (item) => item.id > since && isActive(item) && item.subject !== null && !this.#known.includes(item.id),
    );
  }

  async start() {
    if (window.__KELDORA_FIRST__) this.take(window.__KELDORA_FIRST__);
    listen('changed', (change) => this.changed(change));
    listen('navigate', (route) => this.go(route));
    listen('assistant', (note) => this.assisted(note));
    listen('picture', (read) => this.pictured(read));
    this.#followClock();

    // The first frame already has the injected state: asking again only after it is painted lets it come sooner.
    if (window.__KELDORA_FIRST__) await afterFirstFrame();
    await this.#catchUp();
    this.go(new URLSearchParams(location.search).get('tab') ?? '');
  }

  /** A hidden page has no timer, so that an idle Keldora does no work. */
  #followClock() {
    let timer: number | undefined;
    const tick = () => {
      clearTimeout(timer);
      if (document.hidden) return;
      this.#clock = Date.now();
      timer = setTimeout(tick, 60_000);
    };
    document.addEventListener('visibilitychange', tick);
    tick();
  }

  /**
   * Follows the program's state. A change applies only to the version that it was made from; after a missed
   * one, or before the first whole state, the page asks for the whole state instead.
   */
  changed(change: StateChange) {
    if ('state' in change) return this.take(change.state, change.version);
    const next = this.snap && this.#version === change.since ? applyChange(this.snap, change) : null;
    if (!next) return void this.#catchUp();
    this.#version = change.version;
    this.#put(next);
  }

  /** Asks for the whole state once, however many changes miss it meanwhile. */
  #catchUp() {
    this.#catchingUp ??= this.run(api.snapshot().then(({ version, ...state }) => this.take(state, version))).finally(
      () => (this.#catchingUp = null),
    );
    return this.#catchingUp;
  }

  take(state: UiState, version: number | null = null) {
    const before = this.snap;
    this.#version = version;
    this.#put(
      before
        ? {
            ...state,
            trials: keepUnchanged(before.trials, state.trials),
            refused: keepUnchanged(before.refused, state.refused),
          }
        : state,
    );
  }

  #put(state: UiState) {
    this.snap = state;
    this.#clock = Date.now();
    const { dataset } = document.documentElement;
    if (state.settings.appearance === 'system') delete dataset.theme;
    else dataset.theme = state.settings.appearance;
  }

  /** Follows "add", "trial/7", "asked/7" or a tab's name. */
  go(route: string) {
    const [word, id] = route.split('/');
    const named = (trial: TrialView) => String(trial.id) === id;
    if (word === 'add') {
      this.edit(null);
    } else if (word === 'trial') {
      const trial = this.snap?.trials.find(named);
      if (!trial) return;
      this.sheet = trial.status === 'detected' ? { kind: 'check' } : null;
      if (!this.sheet) this.#show(trial);
    } else if (word === 'asked') {
      const trial = this.items.filter(isActive).find(named);
      if (!trial) return;
      this.#show(trial);
      this.asking = trial.id;
    } else {
      this.tab = tabs.find((tab) => tab === word) ?? this.tab;
    }
  }

  #show(trial: TrialView) {
    this.selected = trial.id;
    this.tab = trial.kind === 'trial' && isDated(trial) ? 'timeline' : 'list';
  }

  edit(trial: TrialView | null) {
    this.sheet = { kind: 'trial', trial };
  }

  closeSheet = () => {
    this.sheet = null;
  };

  /** For an answer that may come late: closes the sheet that is open now, if it then still is. */
  sheetCloser() {
    const asked = this.sheet;
    return () => {
      if (this.sheet === asked) this.sheet = null;
    };
  }

  say(text: string, undo?: () => void) {
    this.toast = { text, undo };
    this.#toastHeld.clear();
    this.#dropToastLater();
  }

  /** A toast stays while the pointer or the focus is on it, so that its Undo can't vanish from under them. */
  holdToast(by: 'pointer' | 'focus', held: boolean) {
    if (held) this.#toastHeld.add(by);
    else this.#toastHeld.delete(by);
    this.#dropToastLater();
  }

  #dropToastLater() {
    clearTimeout(this.#toastTimer);
    const toast = this.toast;
    if (!toast || this.#toastHeld.size) return;
    this.#toastTimer = setTimeout(() => (this.toast = null), toast.undo ? 7000 : 4000);
  }

  undo = () => {
    this.toast?.undo?.();
    this.toast = null;
  };

  /** Awaits a command. When it fails, a toast says why and the answer is false. */
  async run(call: Promise<unknown>) {
    try {
      await call;
      return true;
    } catch (error) {
      this.say(errorText(error));
      return false;
    }
  }

  /** A second change of status while one is under way is refused, with a word, not applied to what now shows. */
  async #alone(work: () => Promise<unknown>) {
    if (this.#busy) {
      this.say('One moment: the last change isn’t made yet.');
      return false;
    }
    this.#busy = true;
    const done = await this.run(work());
    this.#busy = false;
    return done;
  }

  /** Undo brings the entry back where the focus can find it. */
  #reopen(id: number) {
    return () => {
      landOnEntry(id);
      this.selected = id;
      return this.run(api.setStatus(id, 'active'));
    };
  }

  assisted({ id, text }: Events['assistant']) {
    const status = this.snap?.trials.find((trial) => trial.id === id)?.status;
    this.say(text, status === 'cancelled' || status === 'kept' ? this.#reopen(id) : undefined);
  }

  pictured(read: Events['picture']) {
    if (typeof read === 'string') return this.say(read === 'reading' ? 'Reading the picture…' : read);
    this.toast = null;
    this.sheet = { kind: 'trial', trial: null, filled: read };
  }

  setStatus(trial: TrialView, status: Status) {
    return this.#alone(async () => {
      if (this.asking === trial.id) this.asking = null;
      await api.setStatus(trial.id, status);
      this.say(statusChangeText(trial, status), isActive(trial) ? this.#reopen(trial.id) : undefined);
    });
  }

  /** Marks everything on the list as seen. */
  look() {
    const highest = this.items.reduce((most, { id, status }) => (status === 'detected' ? most : Math.max(most, id)), 0);
    if (highest > this.seen) writeLocal('seen', (this.seen = highest));
  }

  /** Applies the check sheet's answers in order, and stops at the first that fails. */
  settle(decisions: Decision[]) {
    const close = this.sheetCloser();
    return this.#alone(async () => {
      for (const decision of decisions) await this.#decide(decision);
      const mine = decisions.filter(({ mine }) => mine);
      if (mine.length) this.selected = mine[0].trial.id;
      const added = mine.length;
      const refused = decisions.length - added;
      close();
      this.say(
        [added && `${added} added.`, refused && `${plural(refused, 'find')} won’t be asked about again.`]
          .filter(Boolean)
          .join(' '),
      );
    });
  }

  #decide({ trial, mine, ends_on }: Decision): Promise<unknown> {
    if (!mine) return api.setStatus(trial.id, 'dismissed');
    writeLocal('known', (this.#known = [...this.#known, trial.id].slice(-200)));
    if (ends_on === trial.ends_on) return api.setStatus(trial.id, 'active');
    // A draft holds only what a person can enter, not what the view adds to it.
    const { id, kind, service, started_on, price_minor, billing_period, source, notes, warn_days } = trial;
    return api.saveTrial({
      id,
      kind,
      service,
      started_on,
      ends_on,
      price_minor,
      currency: trial.currency ?? this.settings.currency,
      billing_period,
      source,
      notes,
      warn_days,
      category: trial.category ?? null,
    });
  }

  /** "today" or "tomorrow", and the time, of a moment that `snooze` answered. */
  snoozedUntil(moment: string) {
    return { day: moment.startsWith(this.state.today) ? 'today' : 'tomorrow', time: moment.slice(11, 16) };
  }

  snooze({ id, service }: TrialView) {
    return this.run(
      api.snooze(id).then((moment) => {
        const { day, time } = this.snoozedUntil(moment);
        this.say(`We’ll remind you about ${service} ${day === 'today' ? `today at ${time}` : day}.`);
      }),
    );
  }

  /** One entry's end date into the calendar, or every running entry's. */
  addToCalendar(trial: TrialView | null) {
    return this.run(
      api.addToCalendar(trial?.id ?? null).then(({ opened, path }) => {
        const dates = trial ? `${trial.service}’s end date` : 'The end dates';
        this.say(opened ? `${dates} went to your calendar app.` : `Saved to ${path}`);
      }),
    );
  }

  async openCancel({ id }: TrialView) {
    if (await this.run(api.openCancel(id))) this.selected = this.asking = id;
  }

  /**
   * Saves the settings with some keys changed. The program takes them only whole, so saves go one after the
   * other, each with those before it, or a quick second change would undo the first.
   */
  set(patch: Partial<Settings>) {
    this.#savesWaiting++;
    this.#saving = this.#saving.then(async () => {
      const saved = await this.run(api.saveSettings({ ...this.settings, ...this.#saved, ...patch }));
      if (saved) Object.assign(this.#saved, patch);
      if (--this.#savesWaiting === 0) this.#saved = {};
      return saved;
    });
  }

  async update() {
    if (this.updating) return;
    this.updating = true;
    await this.run(api.updateInstall());
    this.updating = false;
  }

  async copy(text: string, thanks: string) {
    try {
      await navigator.clipboard.writeText(text);
      this.say(thanks);
      return true;
    } catch {
      this.say('Select the text and copy it.');
      return false;
    }
  }

  forgetEverything() {
    clearLocal();
    this.tab = 'timeline';
    this.selected = this.asking = this.category = null;
    this.#known = [];
  }
}

export const pageStore = new PageStore();
