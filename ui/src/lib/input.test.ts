// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { focusBack } from './input';

test.each([
  ['the opener, while it is there', true, 7, 'opener'],
  ['the row of the entry, once the opener is gone', false, 7, 'row'],
  ['the page, without a row', false, 8, 'page'],
  ['the page, for a sheet about no entry', false, undefined, 'page'],
])('the focus goes back to %s', (_, openerStays, entry, expected) => {
  document.body.innerHTML = `
    <div role="tabpanel" tabindex="-1" id="page">
      <div role="row" tabindex="0" data-entry="7" id="row"></div>
      <button id="opener"></button>
    </div>`;
  const opener = document.getElementById('opener')!;
  if (!openerStays) opener.remove();
  focusBack(opener, entry);
  expect(document.activeElement?.id).toBe(expected);
});
