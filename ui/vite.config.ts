import { svelte } from '@sveltejs/vite-plugin-svelte';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { build, defineConfig, type InlineConfig, type Plugin } from 'vite';

/**
 * What tells one build of the pages from another: a kept frame is shown only by the build that drew it. Taken from
 * the sources, so that the same sources give the same builds.
 */
function buildOfPages(): string {
  const hash = createHash('sha256');
  const add = (path: string) => {
    if (statSync(path).isDirectory()) for (const name of readdirSync(path).sort()) add(join(path, name));
    else hash.update(path).update(readFileSync(path));
  };
  for (const path of ['src', 'index.html', 'package-lock.json']) add(join(import.meta.dirname, path));
  return hash.digest('base64url').slice(0, 16);
}

const define = { __PAGES_BUILD__: JSON.stringify(buildOfPages()) };

const root = import.meta.dirname;

/**
 * A classic script of its own, which imports nothing: built by a second build of `entry`, on top of the settings that
 * every build of the pages shares, and handed to `emit`.
 */
function classicScript(name: string, options: InlineConfig, emit: (code: string) => string): Plugin {
  return {
    name,
    apply: 'build',
    async generateBundle() {
      const built = await build({
        configFile: false,
        root,
        logLevel: 'warn',
        define,
        resolve: { alias: { $lib: join(root, 'src/lib') } },
        ...options,
        build: { write: false, target: 'safari18', minify: true, ...options.build },
      });
      const [output] = (Array.isArray(built) ? built : [built]) as { output: { code?: string }[] }[];
      const code = output?.output[0]?.code;
      if (!code) throw new Error(`${name}.js was not built`);
      this.emitFile({ type: 'asset', fileName: `${name}.js`, source: emit(code) });
    },
  };
}

/**
 * The script that shows the kept frame as the document loads, before the page's own script has loaded: the program
 * runs it at the document's start.
 */
const firstFrameScript = () =>
  classicScript(
    'first-frame',
    {
      build: {
        lib: { entry: join(root, 'src/main/keptFrame.ts'), formats: ['iife'], name: '__keldoraFrame' },
      },
    },
    (code) => `(() => {\n${code}__keldoraFrame.showAtDocumentStart();\n})();\n`,
  );

/**
 * The script with which the program draws the first frame that no kept one shows: the views built for a server, with
 * Svelte's own, which the program evaluates beside the first state, outside any page.
 */
const drawFrameScript = () =>
  classicScript(
    'draw-frame',
    {
      plugins: [svelte()],
      ssr: { noExternal: true },
      build: {
        ssr: join(root, 'src/main/drawFrame.ts'),
        rollupOptions: { output: { format: 'iife', name: '__keldoraDraw' } },
      },
    },
    (code) => code,
  );

export default defineConfig({
  plugins: [svelte(), firstFrameScript(), drawFrameScript()],
  define,
  // Page tests mount the views, which needs the browser's build of Svelte.
  resolve: { alias: { $lib: '/src/lib' }, ...(process.env.VITEST && { conditions: ['browser'] }) },
  server: { host: '127.0.0.1', port: 5317, strictPort: true },
  build: {
    target: 'safari18',
    emptyOutDir: true,
    // The content policy allows no font from a data: address.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // One style sheet, linked from the document, so that the kept first view is painted with every style that it
    // needs: split by chunk, the views' styles would come only with their script, after that paint.
    cssCodeSplit: false,
  },
});
