/** For page tests: the program's end of the channel, which notes each call and answers when told. */

export const calls: { id: number; command: string; args: Record<string, unknown> }[] = [];

window.webkit = { messageHandlers: { keldora: { postMessage: (text) => void calls.push(JSON.parse(text)) } } };

export function answer(call: { id: number }, result: unknown = null) {
  window.__KELDORA_RECEIVE__?.({ id: call.id, result });
  return new Promise((done) => setTimeout(done));
}
