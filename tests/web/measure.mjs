// node tests/web/measure.mjs [SITE]: the download of each program (gzip of its .wasm and .js) and
// the time from the click on its button to its first picture on this machine, in headless
// Chromium (median of several runs, each in a fresh profile). A measurement, not a test.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { serve } from '../../web/serve.mjs';
import { launchChromium, site as builtSite } from './helpers.mjs';

const site = process.argv[2] ?? builtSite;
const { builtPrograms } = await import(path.join(path.resolve(site), 'programs.js'));
const runs = Number(process.env.WIREBOX_MEASURE_RUNS ?? 7);

const kb = (bytes) => (bytes / 1000).toFixed(1);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// From the click to the first key wait, which comes after the first picture is on the canvas.
async function clickToPicture(page, name) {
  return page.evaluate((program) => new Promise((resolve) => {
    const canvas = document.getElementById('picture');
    delete canvas.dataset.keyWaits;
    const started = performance.now();
    document.querySelector(`li[data-program=${program}] button`).click();
    const poll = () => {
      if (canvas.dataset.keyWaits === '1' && document.body.dataset.program === program) {
        resolve(performance.now() - started);
      } else {
        requestAnimationFrame(poll);
      }
    };
    poll();
  }), name);
}

const { server, url } = await serve(site);
const browser = await launchChromium();
const rows = [];
try {
  for (const name of builtPrograms) {
    const files = ['wasm', 'js'].map((kind) => readFileSync(path.join(site, `${name}.${kind}`)));
    const gzip9 = files.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0);
    const gzip6 = files.reduce((sum, bytes) => sum + gzipSync(bytes).length, 0);
    const first = [];
    const again = [];
    for (let run = 0; run < runs; ++run) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const page = await context.newPage();
      await page.goto(url);
      first.push(await clickToPicture(page, name));
      // The same program once more on the same page: no download, the compiled code cached.
      await page.evaluate(() => document.getElementById('picture').focus());
      again.push(await clickToPicture(page, name));
      await context.close();
    }
    rows.push([name, kb(gzip9), kb(gzip6), median(first).toFixed(0), median(again).toFixed(0)]);
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`| program | gzip -9 (KB) | gzip -6 (KB) | click to first picture, first (ms) | again (ms) |`);
console.log('|---|---:|---:|---:|---:|');
for (const row of rows) {
  console.log(`| ${row.join(' | ')} |`);
}
console.log(`\nMedians of ${runs} runs; 1 KB = 1000 bytes.`);
