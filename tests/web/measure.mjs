// node tests/web/measure.mjs [--json] [--floor DIR] [SITE]: for each program, its download (its
// .wasm and .js, gzip -9 and as web/serve.mjs sends them to Chromium), everything a first visit
// transfers before the program's first picture (page, program, headers; counted at the server's
// sockets), and the time from the click on its button to its first picture, in headless Chromium
// on this machine: medians of several runs, each in a fresh context. A measurement, not a test.
//
// --floor DIR times, beside each program's runs, a page of DIR that draws one picture on a click
// and marks it as the programs' page does (the bench's floor). --json prints the figures as one
// JSON object, bytes and milliseconds, for the bench to read.
import { readFileSync, readdirSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { serve } from '../../web/serve.mjs';
import { launchChromium, site as builtSite } from './helpers.mjs';
import { sentBefore, serveCounted, timeFirstPicture } from './traffic.mjs';

const options = process.argv.slice(2);
const json = options.includes('--json');
const floorAt = options.indexOf('--floor');
const floorDir = floorAt >= 0 ? options[floorAt + 1] : undefined;
if (floorAt >= 0 && !floorDir) {
  console.error('measure.mjs: --floor takes the directory of the floor page');
  process.exit(2);
}
const site = options.filter((option, i) => !option.startsWith('--') &&
                                           (floorAt < 0 || i !== floorAt + 1))[0] ?? builtSite;
const { builtPrograms } = await import(path.join(path.resolve(site), 'programs.js'));
const runs = Number(process.env.WIREBOX_MEASURE_RUNS ?? 9);

const kb = (bytes) => (bytes / 1000).toFixed(1);
const gzipped = (dir, files) => files.reduce(
  (sum, file) => sum + gzipSync(readFileSync(path.join(dir, file)), { level: 9 }).length, 0);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// From the click to the first key wait, which comes after the first picture is on the canvas:
// { total, downloaded, instance }, the last two the times from the click to the end of the
// program's download (null when nothing was fetched) and to its instance, made by the page.
async function clickToPicture(page, name) {
  return page.evaluate((program) => new Promise((resolve) => {
    const canvas = document.getElementById('picture');
    delete canvas.dataset.keyWaits;
    performance.clearMarks('wirebox: instance');
    const started = performance.now();
    document.querySelector(`li[data-program=${program}] button`).click();
    const poll = () => {
      if (canvas.dataset.keyWaits === '1' && document.body.dataset.program === program) {
        const total = performance.now() - started;
        const ends = performance.getEntriesByType('resource')
          .filter((entry) => entry.startTime >= started &&
                             /\/(\w+)\.(js|wasm)$/.exec(entry.name)?.[1] === program)
          .map((entry) => entry.responseEnd - started);
        const made = performance.getEntriesByName('wirebox: instance').at(-1);
        resolve({ total, downloaded: ends.length ? Math.max(...ends) : null,
                  instance: made ? made.startTime - started : null });
      } else {
        requestAnimationFrame(poll);
      }
    };
    poll();
  }), name);
}

// The times depend on what else the machine does: its load is printed with them.
const loadBefore = loadavg()[0];
const { server, url, responses } = await serveCounted(site);
const floor = floorDir && await serve(floorDir);
const browser = await launchChromium();
const rows = [];
const figures = [];
try {
  for (const name of builtPrograms) {
    const files = [`${name}.wasm`, `${name}.js`];
    const gzip9 = gzipped(site, files);
    const firstVisit = [];
    let served;
    const first = [];
    const again = [];
    const floorFirst = [];
    for (let run = 0; run < runs; ++run) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const page = await context.newPage();
      await timeFirstPicture(page);
      const since = Date.now();
      await page.goto(url);
      first.push(await clickToPicture(page, name));
      // The offline copy is fetched now; the next run starts once it is whole.
      await page.waitForFunction(() => document.documentElement.dataset.offline === 'complete',
                                 null, { timeout: 60000 });
      firstVisit.push(sentBefore(responses, since,
                                 await page.evaluate(() => window.wireboxFirstPicture)));
      if (run === 0) {
        served = files.map((file) => responses.find(
          (entry) => entry.file === file && entry.status === 200 && entry.arrived >= since));
      }
      // The same program once more on the same page: no download, the compiled code cached.
      await page.evaluate(() => document.getElementById('picture').focus());
      again.push(await clickToPicture(page, name));
      await context.close();
      if (floor) {
        // In turn with the program's runs, so that the machine's load weighs on both alike.
        const floorContext = await browser.newContext({ viewport: { width: 1280, height: 900 } });
        const floorPage = await floorContext.newPage();
        await floorPage.goto(floor.url);
        floorFirst.push(await clickToPicture(floorPage, 'floor'));
        await floorContext.close();
      }
    }
    const program = served.reduce((sum, file) => sum + file.length, 0);
    const phase = (key) => {
      const times = first.map((run) => run[key]).filter((time) => time !== null);
      return times.length ? median(times).toFixed(0) : '–';
    };
    figures.push({ name, gzip: gzip9, served: { bytes: program, coding: served[0].coding },
                   firstVisit: median(firstVisit), click: median(first.map((run) => run.total)),
                   again: median(again.map((run) => run.total)),
                   floorClick: floor ? median(floorFirst.map((run) => run.total)) : null });
    rows.push([name, kb(gzip9), `${kb(program)} (${served[0].coding})`, kb(median(firstVisit)),
               (median(firstVisit) / program).toFixed(2), phase('total'), phase('downloaded'),
               phase('instance'), median(again.map((run) => run.total)).toFixed(0)]);
  }
} finally {
  await browser.close();
  server.close();
  floor?.server.close();
}
if (json) {
  console.log(JSON.stringify({
    runs, cores: cpus().length, load: { before: loadBefore, after: loadavg()[0] },
    floor: floor ? { gzip: gzipped(floorDir, readdirSync(floorDir)
      .filter((file) => /\.(wasm|js)$/.test(file))) } : null,
    programs: figures,
  }));
} else {
  console.log('| program | gzip -9 (KB) | as served (KB) | first visit to first picture (KB) | ' +
              '÷ program | click to first picture, first (ms) | downloaded (ms) | instance (ms) | ' +
              'again (ms) |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const row of rows) {
    console.log(`| ${row.join(' | ')} |`);
  }
  console.log(`\nMedians of ${runs} runs, each in a fresh context; downloaded and instance: from the ` +
              'click to the end of the program\'s download and to its instance, made by the page; ' +
              `1 KB = 1000 bytes; ${cpus().length} cores, load average ` +
              `${loadBefore.toFixed(1)} before and ${loadavg()[0].toFixed(1)} after.`);
}
