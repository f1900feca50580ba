// How the page gets a program's code: fetched once, from the press on its button, kept for a
// start again, past the offline worker while it does not hold it; from a host that does not
// call it WebAssembly too; and fetched anew after a download failed.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { newPage, press, site, start, waitForKeyWait, waitForState }
  from './helpers.mjs';
import { countedSiteForTests } from './traffic.mjs';

const counted = countedSiteForTests();

// Requests for `file` that reached the server since `since`.
const fetched = (file, since) =>
  counted.responses.filter((entry) => entry.file === file && entry.arrived >= since).length;

test('a press on the button fetches the program, the click and a start again fetch nothing more',
     async () => {
  const page = await newPage(counted.browser, { viewport: { width: 1280, height: 900 } });
  try {
    const since = Date.now();
    await page.goto(counted.url);
    const button = page.locator('li[data-program=boxmove] button');
    await button.hover();
    const wasm = page.waitForEvent('requestfinished',
                                   (request) => request.url().endsWith('/boxmove.wasm'));
    await page.mouse.down();
    await wasm;
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'idle',
                 'the press alone starts nothing');
    await page.mouse.up();
    await waitForState(page, 'running');
    await waitForKeyWait(page, 1);
    await page.keyboard.press('Space');
    await waitForState(page, 'ended');
    await page.click('#again');
    await waitForState(page, 'running');
    await waitForKeyWait(page, 1);
    await press(page, 'ArrowRight');
    for (const file of ['boxmove.wasm', 'boxmove.js']) {
      assert.equal(fetched(file, since), 1, `${file} is fetched once`);
    }
  } finally {
    await page.context().close();
  }
});

test('with the offline worker in charge, what it does not hold yet comes without it in between',
     async () => {
  const page = await newPage(counted.browser, { viewport: { width: 1280, height: 900 } });
  try {
    const throughWorker = [];
    page.context().on('request', (request) => {
      if (request.serviceWorker() && /\/boxfaces\.(wasm|js)$/.test(request.url())) {
        throughWorker.push(request.url());
      }
    });
    // Not asked to keep the rest of the site, so that all the worker fetches is the page's.
    await page.addInitScript(() => {
      ServiceWorker.prototype.postMessage = () => {};
    });
    await page.goto(counted.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await start(page, 'boxfaces');
    assert.deepEqual(throughWorker, [], 'the worker fetched the program for the page');
  } finally {
    await page.context().close();
  }
});

// Without the offline copy, whose service worker would answer before the page's routes.
const withoutWorker = { viewport: { width: 1280, height: 900 }, serviceWorkers: 'block' };

test('a host that sends the WebAssembly as plain bytes still runs the program', async () => {
  const page = await newPage(counted.browser, withoutWorker);
  try {
    const body = readFileSync(path.join(site, 'boxgrow.wasm'));
    await page.route('**/boxgrow.wasm', (route) =>
      route.fulfill({ status: 200, contentType: 'application/octet-stream', body }));
    await page.goto(counted.url);
    await start(page, 'boxgrow');
    await press(page, 'a');
  } finally {
    await page.context().close();
  }
});

test('after a failed download, Start again fetches the program anew and runs it', async () => {
  const page = await newPage(counted.browser, withoutWorker);
  try {
    await page.route('**/boxscale.wasm', (route) => route.fulfill({ status: 503, body: '' }));
    await page.goto(counted.url);
    await page.click('li[data-program=boxscale] button');
    await waitForState(page, 'ended');
    assert.match(await page.textContent('#status-text'), /boxscale could not be loaded/);
    await page.unroute('**/boxscale.wasm');
    await page.click('#again');
    await waitForState(page, 'running');
    await waitForKeyWait(page, 1);
  } finally {
    await page.context().close();
  }
});
