// A build-output check: each program's download, its .wasm and .js as a host sends them gzipped,
// stays under 90 KB.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { builtPrograms, site } from './helpers.mjs';

const most = 90_000;

test(`each program's .wasm and .js gzipped come to at most ${most} bytes`, () => {
  for (const program of builtPrograms) {
    const bytes = ['wasm', 'js']
      .map((kind) => gzipSync(readFileSync(path.join(site, `${program}.${kind}`)),
                              { level: 9 }).length)
      .reduce((sum, size) => sum + size);
    assert.ok(bytes <= most, `${program}: ${bytes} bytes, more than ${most}`);
  }
});
