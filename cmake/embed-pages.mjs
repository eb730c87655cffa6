// node embed-pages.mjs <folder> <output>
//
// Writes the C++ source that holds every file of the built pages: see src/desktop/pages/assets.hpp.

import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync } from 'node:zlib';

const [folder, output] = process.argv.slice(2);

const files = readdirSync(folder, { recursive: true })
  .filter((name) => statSync(join(folder, name)).isFile())
  .sort()
  .map((name) => ({ name, content: readFileSync(join(folder, name)) }));

const arrays = files.map(
  ({ content }, index) => `constexpr std::uint8_t file_${index}[] = {${brotliCompressSync(content).join(',')}};`,
);
const rows = files.map(({ name, content }, index) => {
  const hash = createHash('sha256').update(content).digest('base64');
  return `{${JSON.stringify(`/${name}`)}, file_${index}, ${content.length}, "${hash}"},`;
});

writeFileSync(
  output,
  `#include "desktop/pages/assets.hpp"
namespace keldora::assets {
namespace {
${arrays.join('\n')}
constexpr Asset table[] = {
${rows.join('\n')}
};
}
Assets built() { return table; }
}
`,
);
