// A first visit, as the server sees it: until the first picture only the page and the program
// started come over the network, compressed, and the rest of the site follows for the offline
// copy once the program runs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { builtPrograms, newPage, start } from './helpers.mjs';
import { countedSiteForTests, sentBefore, timeFirstPicture } from './traffic.mjs';

const counted = countedSiteForTests();

const programFiles = (name) => [`${name}.wasm`, `${name}.js`];

for (const name of builtPrograms) {
  test(`${name}: before its first picture at most 1.3 times its own download`, async () => {
    const page = await newPage(counted.browser, { viewport: { width: 1280, height: 900 } });
    try {
      await timeFirstPicture(page);
      const since = Date.now();
      await page.goto(counted.url);
      await start(page, name);
      // Then the rest, while the program waits for its key.
      await page.waitForFunction(() => document.documentElement.dataset.offline === 'complete',
                                 null, { timeout: 60000 });
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      const firstPicture = await page.evaluate(() => window.wireboxFirstPicture);
      const visit = counted.responses.filter((entry) => entry.arrived >= since);
      const early = visit.filter((entry) => entry.arrived <= firstPicture);
      assert.deepEqual(early.filter((entry) => entry.file.endsWith('.wasm')).map((e) => e.file),
                       [`${name}.wasm`], 'no other program before the first picture');
      const program = early.filter((entry) => programFiles(name).includes(entry.file))
        .reduce((sum, entry) => sum + entry.length, 0);
      const bytes = sentBefore(counted.responses, since, firstPicture);
      assert.ok(bytes <= 1.3 * program,
                `${bytes} bytes before the first picture, for a program of ${program}: ` +
                early.map((entry) => `${entry.file} ${entry.bytes}`).join(', '));
      for (const other of builtPrograms.filter((program) => program !== name)) {
        for (const file of programFiles(other)) {
          assert.ok(visit.some((entry) => entry.file === file), `${file} is kept for offline use`);
        }
      }
    } finally {
      await page.context().close();
    }
  });
}
