/**
 * The sheet that is open when Keldora quits comes back at the next start, with what was typed into it, as it stays
 * when only the window is closed. Only the trial editor keeps a draft: the other sheets hold little to type.
 */

import { beforeQuit } from '$lib/channel';
import { pageStore } from '$lib/store.svelte';
import type { TrialView } from '$lib/types';
import type { TrialForm } from './trialForm';

/** What the program keeps: the entry edited (null for a new one) and the fields as they were. */
interface KeptSheet {
  kind: 'trial';
  trial: number | null;
  form: TrialForm;
}

let draft: (() => KeptSheet) | undefined;

/** The open sheet gives its draft through `give` while it is open. */
export function keepsDraft(give: () => KeptSheet): () => void {
  draft = give;
  return () => {
    if (draft === give) draft = undefined;
  };
}

/** For the main window: hands the open sheet over as Keldora quits. */
export const keepSheetOnQuit = () => beforeQuit(() => void pageStore.editor.keep(draft?.() ?? null));

/**
 * Of a kept form, only the fields that a new one has, each of the same type: it was written by an older version,
 * perhaps, and a field that no longer fits is better typed again than shown wrong.
 */
export function fieldsOf(kept: unknown, fresh: TrialForm): Partial<TrialForm> {
  if (typeof kept !== 'object' || kept === null) return {};
  const fits = ([key, value]: [string, unknown]) =>
    key in fresh &&
    (typeof value === typeof fresh[key as keyof TrialForm] ||
      (key === 'warn_days' && (value === null || typeof value === 'number')));
  return Object.fromEntries(Object.entries(kept).filter(fits));
}

/** Opens again the sheet kept at the last quit, unless the entry that it edited has gone since. */
export async function reopenKeptSheet() {
  const kept = (await pageStore.editor.takeKept()) as Partial<KeptSheet> | null;
  if (kept?.kind !== 'trial' || pageStore.place.sheet) return;
  let trial: TrialView | null = null;
  if (kept.trial != null) {
    trial = pageStore.program.snap?.trials.find(({ id }) => id === kept.trial) ?? null;
    if (!trial) return;
  }
  pageStore.place.open({ kind: 'trial', trial, kept: kept.form });
}
