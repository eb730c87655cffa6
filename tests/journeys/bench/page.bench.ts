// How long the page takes to answer a change with many records, against with few, in one run.
//
// A change is one record filed under a category through a command, as its menu does; the answer is the first frame
// that shows it. Both stores are filled alike, straight in the database, so only their size differs.

import { join } from 'node:path';
import { bench } from 'vitest';
import { buildFolder, Desktop, Keldora, program } from '../harness';

// A quick run only shows that the bench runs and prints its row; its figures say nothing.
const quick = process.env.KELDORA_BENCH_QUICK !== undefined;
const changes = quick ? 1 : 7;
const [most, fewest] = quick ? [20, 2] : [10_000, 200];

/** Fills a store with `count` running trials, and gives the program, on a desktop of its own, with its list open. */
async function startWith(desktop: Desktop, count: number, file: string): Promise<Keldora> {
  const first = await Keldora.start(desktop, [], {}, file);
  await first.set({ onboarded: true });
  await first.addTrial('Service 0', 10);
  await first.quit();
  await desktop.run(
    'sqlite3',
    join(desktop.dataFolder, 'keldora.db'),
    `WITH RECURSIVE more(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM more WHERE n < ${count - 1})
     INSERT INTO trials (service, source, started_on, ends_on, price_minor, currency, billing_period, status,
                         notes, created_at, updated_at)
     SELECT 'Service ' || n, source, started_on, date(ends_on, '+' || (n % 300) || ' days'), price_minor,
            currency, billing_period, status, notes, created_at, updated_at
     FROM trials, more WHERE trials.service = 'Service 0';`,
  );
  const keldora = await Keldora.start(desktop, [], {}, file);
  await keldora.main.click('List');
  await keldora.main.shows('Service 0');
  return keldora;
}

/** Milliseconds from filing the first row under `category` until a frame shows it. */
function timeOneChange(category: string): Promise<number> {
  const page = window as any;
  const row = () => document.querySelector('[role=rowgroup] [role=row]')!;
  const name = row().querySelector('b')!.textContent;
  const id = page.__keldoraIdOf(name);
  const shown = () =>
    [...document.querySelectorAll('[role=rowgroup] [role=row]')].some(
      (each) =>
        each.querySelector('b')?.textContent === name &&
        each.querySelector('[role=cell] button')?.textContent?.trim() === category,
    );
  const started = performance.now();
  page.webkit.messageHandlers.keldora.postMessage(
    JSON.stringify({ id: -1e6, command: 'set_category', args: { id, name: category } }),
  );
  return new Promise((answer) => {
    const look = () =>
      shown() ? requestAnimationFrame(() => answer(performance.now() - started)) : requestAnimationFrame(look);
    requestAnimationFrame(look);
  });
}

async function medianChange(keldora: Keldora): Promise<number> {
  const ids = new Map((await keldora.state()).trials.map((trial: any) => [trial.service, trial.id]));
  await keldora.main.evaluate(
    (pairs: [string, number][]) => {
      const known = new Map(pairs);
      (window as any).__keldoraIdOf = (name: string) => known.get(name);
      return true;
    },
    [...ids] as [string, number][],
  );
  const times: number[] = [];
  for (let change = 0; change < changes; change++) {
    await keldora.main.settle();
    times.push(await keldora.main.evaluate(timeOneChange, change % 2 ? 'Music' : 'Video'));
  }
  return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
}

async function measure(count: number, file: string): Promise<number> {
  const desktop = new Desktop();
  try {
    await desktop.start('1600x1000');
    return await medianChange(await startWith(desktop, count, file));
  } finally {
    await desktop.end();
  }
}

/** The highest ratio that passes. */
const goal = 1.5;

/** The optimised program, as users run it, with the driver let in. */
const optimised = join(buildFolder, '../bench/bin/keldora');

bench(
  'page',
  async () => {
    // A quick run needs only the build that the tests have.
    const builds = [
      [optimised, 'optimised'],
      [program, 'with sanitizers'],
    ].slice(quick ? 1 : 0);
    for (const [file, built] of builds) {
      const [many, few] = [await measure(most, file), await measure(fewest, file)];
      const ratio = many / few;
      console.log(
        `| The page's answer to a change with 10,000 records, against 200, median of ${changes}, ${built} | ` +
          `${many.toFixed(2)} ms | ${few.toFixed(2)} ms | ${ratio.toFixed(2)} | ${goal} | ${ratio <= goal ? 'met' : 'MISSED'} |`,
      );
    }
  },
  { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
);
