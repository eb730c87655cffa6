import { afterEach, expect, test, vi } from 'vitest';
import { clearLocal, readLocal, removeLocal, writeLocal } from './local';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Like the page's storage, its entries are its own keys. */
function storage(entries: Record<string, string>) {
  const methods = {
    getItem: (key: string) => stored[key] ?? null,
    setItem: (key: string, value: string) => void (stored[key] = value),
    removeItem: (key: string) => void delete stored[key],
  };
  const stored: Record<string, string> = Object.defineProperties(
    { ...entries },
    Object.fromEntries(Object.entries(methods).map(([name, value]) => [name, { value }])),
  );
  return stored;
}

test('a remembered value of the wrong kind reads as the fallback, and forgetting keeps what is not ours', () => {
  const stored = storage({ 'keldora-seen': '[3]', 'keldora-known': '[3]', other: 'kept' });
  vi.stubGlobal('localStorage', stored);
  expect([readLocal('seen', 0), readLocal('known', [])]).toEqual([0, [3]]);
  clearLocal();
  expect({ ...stored }).toEqual({ other: 'kept' });
});

test('a page whose storage is refused goes on without it', () => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  // Stubbed first, so that the original is put back after the test; a refused storage throws on access.
  vi.stubGlobal('localStorage', undefined);
  Object.defineProperty(globalThis, 'localStorage', {
    configurable: true,
    get: () => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    },
  });
  expect(readLocal('setup', 0)).toBe(0);
  expect(() => [writeLocal('setup', 2), removeLocal('setup'), clearLocal()]).not.toThrow();
});
