import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    // Each journey has a desktop of its own. The limits only end a hang, on however busy a machine.
    maxWorkers: 3,
    testTimeout: 180_000,
    hookTimeout: 60_000,
    expect: { poll: { timeout: 30_000, interval: 100 } },
  },
});
