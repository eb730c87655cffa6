import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, onTestFinished } from 'vitest';
import { Keldora, test } from './harness';

/** A web site that notes who comes to it. */
async function foreignSite(): Promise<{ address: string; visits: string[] }> {
  const visits: string[] = [];
  const server = createServer((request, response) => {
    visits.push(request.url!);
    response.end('<p>Foreign</p>');
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void server.close());
  return { address: `http://127.0.0.1:${(server.address() as AddressInfo).port}/`, visits };
}

test('the page runs no script but its own, and loads nothing from elsewhere', async ({ desktop }) => {
  const { main } = await Keldora.start(desktop, ['--demo']);
  const site = await foreignSite();

  await main.evaluate((address) => {
    const page = window as any;
    page.refused = [];
    document.addEventListener('securitypolicyviolation', (event) => page.refused.push(event.effectiveDirective));
    const add = (tag: string, values: object) =>
      document.body.append(Object.assign(document.createElement(tag), values));
    add('script', { textContent: 'window.ran = true' });
    add('img', { src: address });
    add('iframe', { src: address });
    fetch(address).catch(() => {});
  }, site.address);

  await expect
    .poll(() => main.evaluate(() => (window as any).refused.toSorted()))
    .toEqual(['connect-src', 'frame-src', 'img-src', 'script-src-elem']);
  expect(await main.evaluate(() => 'ran' in window)).toBe(false);
  expect(site.visits).toEqual([]);
});

test('the view that holds the channel goes nowhere else', async ({ desktop }) => {
  const keldora = await Keldora.start(desktop, ['--demo']);
  const site = await foreignSite();
  const home = await keldora.main.evaluate(() => location.href);

  for (const address of [site.address, 'file:///etc/passwd', 'about:blank', 'keldora://add']) {
    for (const target of ['_self', '_blank']) {
      await keldora.main.evaluate(
        (href, target) => {
          const link = Object.assign(document.createElement('a'), { href, target, textContent: 'Away' });
          link.style.cssText = 'position: fixed; inset: 0; z-index: 1000';
          link.onclick = () => void setTimeout(() => link.remove());
          document.body.append(link);
        },
        address,
        target,
      );
      await keldora.main.click('Away');
      // The answer to a call comes after the decision about the link.
      await keldora.state();
      expect(await keldora.main.evaluate(() => location.href)).toBe(home);
    }
  }
  expect(site.visits).toEqual([]);
  expect(await desktop.windows('Keldora')).toHaveLength(1);
});
