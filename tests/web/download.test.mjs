// A build-output check: each program's download, its .wasm and .js as a host sends them gzipped,
// stays under 90 KB. cuberot, boxfaces and boxmove write their message line into std::cout, which
// brings libc++'s streams and locale with it (some 35 KB): they are held to 110 KB.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { builtPrograms, site } from './helpers.mjs';

const most = 90_000;
const withStreams = { cuberot: 110_000, boxfaces: 110_000, boxmove: 110_000 };

test(`each program's .wasm and .js gzipped come to at most ${most} bytes (with std::cout 110 000)`,
     () => {
  for (const program of builtPrograms) {
    const bytes = ['wasm', 'js']
      .map((kind) => gzipSync(readFileSync(path.join(site, `${program}.${kind}`)),
                              { level: 9 }).length)
      .reduce((sum, size) => sum + size);
    const limit = withStreams[program] ?? most;
    assert.ok(bytes <= limit, `${program}: ${bytes} bytes, more than ${limit}`);
  }
});
