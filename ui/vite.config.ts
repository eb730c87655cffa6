import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vite';

export default defineConfig({
  plugins: [svelte()],
  // Page tests mount the views, which needs the browser's build of Svelte.
  resolve: { alias: { $lib: '/src/lib' }, ...(process.env.VITEST && { conditions: ['browser'] }) },
  server: { host: '127.0.0.1', port: 5317, strictPort: true },
  build: {
    target: 'safari18',
    emptyOutDir: true,
    // The content policy allows no font from a data: address.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
