/** Entries of flat records, such as the rows of a state, that carry an id. */
type Entry = { id: number };

function sameFields(a: object, b: object) {
  const keys = Object.keys(a);
  return (
    keys.length === Object.keys(b).length &&
    keys.every((key) => (a as Record<string, unknown>)[key] === (b as Record<string, unknown>)[key])
  );
}

/**
 * The entries of `next`, each that equals its entry in `before` replaced by that old object, and the old list
 * itself when nothing changed. The views then redraw only the entries that did change, however many there are.
 */
export function keepUnchanged<T extends Entry>(before: readonly T[], next: T[]): T[] {
  const old = new Map(before.map((entry) => [entry.id, entry]));
  const kept = next.map((entry) => {
    const known = old.get(entry.id);
    return known && sameFields(known, entry) ? known : entry;
  });
  return kept.length === before.length && kept.every((entry, index) => entry === before[index])
    ? (before as T[])
    : kept;
}
