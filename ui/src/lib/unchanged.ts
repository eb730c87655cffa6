/** Entries of flat records, such as the rows of a state, that carry an id. */
type Entry = { id: number };

/** Key by key, without a list of the keys: thousands of entries would make two lists each. */
function sameFields(a: object, b: object) {
  const first = a as Record<string, unknown>;
  const second = b as Record<string, unknown>;
  for (const key in first) if (!(key in second) || first[key] !== second[key]) return false;
  // Every key of the first is in the second, with its value: the two are the same unless the second has more.
  for (const key in second) if (!(key in first)) return false;
  return true;
}

function byId<T extends Entry>(entries: readonly T[]) {
  const index = new Map<number, T>();
  for (const entry of entries) index.set(entry.id, entry);
  return index;
}

/**
 * The entries of `next`, each that equals its entry in `before` replaced by that old object, and the old list
 * itself when nothing changed. The views then redraw only the entries that did change, however many there are.
 */
export function keepUnchanged<T extends Entry>(before: readonly T[], next: T[]): T[] {
  // Most entries stand where they stood, and need no index of thousands to be found.
  let old: Map<number, T> | undefined;
  let same = before.length === next.length;
  const kept = next.map((entry, at) => {
    const there = before[at]?.id === entry.id ? before[at] : (old ??= byId(before)).get(entry.id);
    const keep = there !== undefined && sameFields(there, entry);
    same &&= keep && there === before[at];
    return keep ? there : entry;
  });
  return same ? (before as T[]) : kept;
}
