import { join } from 'node:path';
import { expect } from 'vitest';
import { Keldora, buildFolder, test, until } from './harness';

test('a screenshot that is dropped on the window opens the filled form', async ({ desktop }) => {
  const picture = join(desktop.home, 'Screenshot für März.png');
  const page = join(import.meta.dirname, '../support/pictures/sign-up-german.svg');
  await desktop.run('rsvg-convert', '--output', picture, page);
  const keldora = await Keldora.start(desktop, ['--demo']);
  const window = await desktop.window('Keldora');

  desktop.spawn(join(buildFolder, 'bin/file_to_drag'), [picture]);
  const pointer = (...steps: string[]) => desktop.run('xdotool', ...steps);
  await pointer('mousemove', '--window', await desktop.window('File'), '50', '50', 'mousedown', '1');
  // A window takes a drop only after it has been told of the drag, and has agreed.
  for (let x = 300; x <= 600; x += 30) await pointer('mousemove', '--window', window, `${x}`, '400', 'sleep', '0.2');
  await pointer('mouseup', '1');

  // A date is typed in parts, in the order that the reader writes one: each is read back as a day.
  const values = () => [
    ...[...document.querySelectorAll<HTMLInputElement>('dialog :is(input, select)')]
      .filter((field) => !field.closest('[role=group]'))
      .map((field) => field.value),
    ...[...document.querySelectorAll('dialog [role=group]')].map((date) => {
      const part = (name: string) => date.querySelector<HTMLInputElement>(`input[aria-label$=", ${name}"]`)?.value;
      return `${part('year')}-${part('month')}-${part('day')}`;
    }),
  ];
  await until('the form', async () => (await keldora.main.evaluate(values)).length > 0);
  expect(await keldora.main.evaluate(values)).toEqual(expect.arrayContaining(['Audible', '2027-03-04', '9.95', 'EUR']));
  await keldora.main.settle();
  await desktop.screenshot('dropped-picture');
});
