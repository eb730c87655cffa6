/** What the pages remember between runs. None of it matters enough to fail over. */

interface Remembered {
  /** The highest id that the user has seen on the list. */
  seen: number;
  /** Finds that the user confirmed, and that are therefore no news. */
  known: number[];
  /** Overlap groups that the user wants to keep. */
  fine: string[];
  /** Subscriptions marked in the clean-up. */
  unused: number[];
  /** The onboarding's step. */
  setup: number;
}

const prefix = 'keldora-';

export function readLocal<Name extends keyof Remembered>(name: Name, fallback: Remembered[Name]): Remembered[Name] {
  try {
    const value = JSON.parse(localStorage.getItem(prefix + name) ?? 'null');
    return value?.constructor === fallback.constructor ? value : fallback;
  } catch {
    return fallback;
  }
}

/** A page whose storage is refused or full goes on without it. */
function tolerantly(change: () => void) {
  try {
    change();
  } catch (error) {
    console.warn(error);
  }
}

export function writeLocal<Name extends keyof Remembered>(name: Name, value: Remembered[Name]) {
  tolerantly(() => localStorage.setItem(prefix + name, JSON.stringify(value)));
}

export function removeLocal(name: keyof Remembered) {
  tolerantly(() => localStorage.removeItem(prefix + name));
}

export function clearLocal() {
  tolerantly(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith(prefix)) localStorage.removeItem(key);
  });
}
