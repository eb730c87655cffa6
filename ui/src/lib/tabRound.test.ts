// @vitest-environment happy-dom
import { afterEach, expect, test } from 'vitest';
import { tabRound } from './tabRound';

let stop = () => {};
afterEach(() => stop());

/** Presses Tab where the focus is; gives what has it afterwards, or "moved on" when the browser is left to move it. */
function tab(shiftKey = false): string {
  const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event.defaultPrevented ? (document.activeElement?.textContent ?? '') : 'moved on';
}

function page(html: string) {
  document.body.innerHTML = html;
  for (const element of document.querySelectorAll<HTMLElement>('*')) element.getClientRects = () => [{}] as never;
  stop = tabRound(document);
}

const focus = (text: string) =>
  [...document.querySelectorAll<HTMLElement>('button')].find((button) => button.textContent === text)!.focus();

test.each([
  ['from the last control, Tab goes to the first', 'Last', false, 'First'],
  ['from the first, Shift+Tab goes to the last', 'First', true, 'Last'],
  ['between them, the browser moves it', 'First', false, 'moved on'],
])('%s', (_, from, shift, to) => {
  page(
    '<button>First</button><button disabled>Off</button><button>Last</button><button tabindex="-1">Skipped</button>',
  );
  focus(from);
  expect(tab(shift)).toBe(to);
});

test('with a sheet open, Tab goes round the sheet alone, also from the sheet itself', () => {
  page('<button>Behind</button><dialog><button>Cancel</button><button>Save</button></dialog>');
  const sheet = document.querySelector('dialog')!;
  sheet.showModal();
  focus('Save');
  expect(tab()).toBe('Cancel');
  sheet.tabIndex = -1;
  sheet.focus();
  expect(tab()).toBe('Cancel');
});
