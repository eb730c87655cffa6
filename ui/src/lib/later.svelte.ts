import type { Component } from 'svelte';

/**
 * A view that the first frame doesn't show, in a script of its own. It draws nothing until its script has come, which
 * it fetches when it is first needed, if nothing fetched it before.
 */
export class Later<Props extends Record<string, unknown> = Record<string, never>> {
  /** The view, once its script has run. */
  component = $state.raw<Component<Props>>();
  #load: () => Promise<{ default: Component<Props> }>;
  #loading?: Promise<Component<Props>>;

  constructor(load: () => Promise<{ default: Component<Props> }>) {
    this.#load = load;
  }

  /** Fetches the script once; a fetch that failed is tried again. */
  fetch(): Promise<Component<Props>> {
    this.#loading ??= this.#load().then(
      (module) => (this.component = module.default),
      (error: unknown) => {
        this.#loading = undefined;
        throw error;
      },
    );
    return this.#loading;
  }
}
