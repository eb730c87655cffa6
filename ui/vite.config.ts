import { svelte } from '@sveltejs/vite-plugin-svelte';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { build, defineConfig, type Plugin } from 'vite';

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

/**
 * The script that shows the kept frame as the document loads, before the page's own script has loaded: the program
 * runs it at the document's start, so it is one classic script that imports nothing.
 */
function firstFrameScript(): Plugin {
  const entry = join(import.meta.dirname, 'src/main/keptFrame.ts');
  return {
    name: 'first-frame',
    apply: 'build',
    async generateBundle() {
      const built = await build({
        configFile: false,
        logLevel: 'warn',
        define,
        resolve: { alias: { $lib: join(import.meta.dirname, 'src/lib') } },
        build: {
          write: false,
          target: 'safari18',
          minify: true,
          lib: { entry, formats: ['iife'], name: '__keldoraFrame', fileName: () => 'first-frame.js' },
        },
      });
      const [output] = (Array.isArray(built) ? built : [built]) as { output: { code?: string }[] }[];
      const code = output?.output[0]?.code;
      if (!code) throw new Error('the first frame script was not built');
      this.emitFile({
        type: 'asset',
        fileName: 'first-frame.js',
        source: `(() => {\n${code}__keldoraFrame.showAtDocumentStart();\n})();\n`,
      });
    },
  };
}

export default defineConfig({
  plugins: [svelte(), firstFrameScript()],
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
