import { markReplaced } from './kept';
import type { TrialView, UiState } from './types';

/** What became of a long list: the entries added or changed, the ids that left, and the new order if it moved. */
export interface EntriesChange<Entry> {
  put: Entry[];
  gone: number[];
  /** Without it, the order is the old one without those that left, and then the new entries. */
  order?: number[];
}

/** What differs from the state of version `since`. */
export interface ChangeSince {
  version: number;
  since: number;
  members: Partial<UiState>;
  entries: { trials?: EntriesChange<TrialView>; refused?: EntriesChange<TrialView> };
}

/** The payload of "changed": a whole state, or what differs from the state of version `since`. */
export type StateChange = { version: number; state: UiState } | ChangeSince;

/** Where each entry of a list stands, by its id; a list made by replacing entries in place shares its list's. */
const placesOf = new WeakMap<readonly { id: number }[], Map<number, number>>();

function places(list: readonly { id: number }[]) {
  let known = placesOf.get(list);
  if (!known) placesOf.set(list, (known = new Map(list.map(({ id }, place) => [id, place]))));
  return known;
}

/** `before` with the entries of `put` in the places of those with their ids, or null when one of them has none. */
function replacedInPlace<Entry extends { id: number }>(before: Entry[], put: Entry[]): Entry[] | null {
  const where = places(before);
  const after = before.slice();
  const replaced: [Entry, Entry][] = [];
  for (const entry of put) {
    const place = where.get(entry.id);
    if (place === undefined) return null;
    replaced.push([before[place], entry]);
    after[place] = entry;
  }
  placesOf.set(after, where);
  // So that the lists made from this one look at these entries alone.
  markReplaced(before, after, replaced);
  return after;
}

function entriesAfter<Entry extends { id: number }>(before: Entry[], change: EntriesChange<Entry>): Entry[] | null {
  // Most changes only replace a few entries where they stand: once the list's places are known, that costs
  // those entries, not every entry, however long the list.
  const inPlace = !change.order && change.gone.length === 0 ? replacedInPlace(before, change.put) : null;
  if (inPlace) return inPlace;
  const byId = new Map(before.map((entry) => [entry.id, entry]));
  const added: number[] = [];
  for (const entry of change.put) {
    if (!byId.has(entry.id)) added.push(entry.id);
    byId.set(entry.id, entry);
  }
  const gone = new Set(change.gone);
  const order = change.order ?? [...before.map(({ id }) => id).filter((id) => !gone.has(id)), ...added];
  const after: Entry[] = [];
  for (const id of order) {
    const entry = byId.get(id);
    if (!entry) return null;
    after.push(entry);
  }
  return after;
}

/**
 * The state that `change` makes of `before`, which must be the state that it was made from. The entries that
 * it leaves alone stay the same objects, so the views redraw only those that changed. Null when the change
 * does not fit `before`, which then has to be replaced whole.
 */
export function applyChange(before: UiState, change: ChangeSince): UiState | null {
  const next: UiState = { ...before, ...change.members };
  for (const key of ['trials', 'refused'] as const) {
    const listed = change.entries[key];
    if (!listed) continue;
    const after = entriesAfter(before[key], listed);
    if (!after) return null;
    next[key] = after;
  }
  return next;
}
