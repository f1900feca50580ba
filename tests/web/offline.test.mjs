// The site as `./wirebox web --out DIR` writes it, served under a sub-path as another host would:
// every program runs there, the page is installable, and after one visit it works without the
// network; a new build replaces the offline copy of the old, fetching only what changed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../web/serve.mjs';
import {
  difference, keyWaits, launchChromium, launchChromiumWithProfile, nativeSnapshots, newPage,
  picture, repo, start, waitForKeyWait,
} from './helpers.mjs';

const prefix = '/some/path/';
// One key for each program, as the page types it and as its codes on standard input.
const firstKeys = [
  ['cuberot', 'ArrowUp', '\0H'],
  ['boxgrow', 'x', 'x'],
  ['boxscale', 'x', 'x'],
  ['boxfaces', '1', '1'],
  ['boxmove', 'ArrowRight', '\0M'],
];

let dir;
let browser;

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'wirebox-site-'));
  // The launcher builds nothing here: web-test has just built the site.
  execFileSync(path.join(repo, 'wirebox'), ['web', '--out', path.join(dir, 'site')],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

// The page at `url` in a context of its own, and every address it asks for.
async function visit(url) {
  const page = await newPage(browser, { viewport: { width: 1280, height: 900 } });
  const requested = [];
  page.on('request', (request) => requested.push(request.url()));
  await page.goto(url);
  return { context: page.context(), page, requested };
}

// Starts the program, types its key, and holds the picture against the native one after that key.
async function runsAsNative(page, [program, key, codes]) {
  await start(page, program);
  const waits = await keyWaits(page);
  await page.keyboard.press(key);
  await waitForKeyWait(page, waits + 1);
  // Where the codes end, the native program shows the picture it waits with.
  const native = nativeSnapshots(program, codes).pictures.at(-1);
  assert.equal(difference(await picture(page), native), '',
               `${program}: the native picture after ${key}`);
}

// Starts a program, which has the worker keep the rest of the site, and waits until it has.
async function keepEverything(page) {
  await start(page, 'boxmove');
  await page.waitForFunction(() => document.documentElement.dataset.offline === 'complete',
                             null, { timeout: 60000 });
}

// The service worker's scope and caches, once it is active.
async function offlineCopy(page) {
  return page.evaluate(async () => {
    const registration = await Promise.race([
      navigator.serviceWorker.ready,
      new Promise((resolve, reject) => {
        setTimeout(() => reject(new Error('no service worker became active')), 20000);
      }),
    ]);
    return { scope: registration.scope, caches: await caches.keys() };
  });
}

describe(`the site written by web --out, served under ${prefix}`, () => {
  let server;
  let url;
  before(async () => {
    ({ server, url } = await serve(path.join(dir, 'site'), 0, prefix));
  });
  after(() => server?.close());

  test('a program runs, and nothing is asked for outside the sub-path', async () => {
    const { context, page, requested } = await visit(url);
    try {
      await runsAsNative(page, firstKeys.at(-1));
      assert.deepEqual(requested.filter((asked) => !asked.startsWith(url)), []);
    } finally {
      await context.close();
    }
  });

  test('the page can be installed: Chromium finds its manifest, icons and worker fit', async () => {
    const context = await launchChromiumWithProfile(path.join(dir, 'profile'));
    try {
      const page = await context.newPage();
      await page.goto(url);
      await offlineCopy(page);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors } = await cdp.send('Page.getAppManifest');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('offline', () => {
  test('after one visit the page and all five programs work with no network', async () => {
    const { server, url } = await serve(path.join(dir, 'site'), 0, prefix);
    const { context, page } = await visit(url);
    try {
      const copy = await offlineCopy(page);
      assert.equal(copy.scope, url);
      await keepEverything(page);
      await context.setOffline(true);
      // No server either, so nothing can come from the network however the browser asks.
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await page.reload();
      for (const entry of firstKeys) {
        await runsAsNative(page, entry);
      }
    } finally {
      await context.close();
      server.close();
    }
  });

  test('a new build replaces the offline copy of the old one', async () => {
    const copyDir = path.join(dir, 'changed');
    execFileSync('cp', ['-R', path.join(dir, 'site'), copyDir]);
    const { server, url } = await serve(copyDir, 0, prefix);
    const { context, page } = await visit(url);
    try {
      const [old] = (await offlineCopy(page)).caches;
      await keepEverything(page);
      const asked = [];
      server.on('request', (request) => asked.push(request.url.slice(prefix.length)));
      // What a rebuild does: a file changes, and the worker lists the site again.
      appendFileSync(path.join(copyDir, 'wirebox.css'), '\n/* a new build */\n');
      execFileSync(process.execPath, [path.join(repo, 'web/make/service-worker.mjs'),
                                       path.join(repo, 'web/service-worker.js'), copyDir]);
      assert.equal(readdirSync(copyDir).filter((name) => name.endsWith('.tmp')).length, 0);
      // Back at the list (the address names the running program, which a reload would start
      // again), the page finds the new worker, which takes over the idle page and reloads it.
      await page.goto(url);
      for (let tries = 0; ; ++tries) {
        const names = await page.evaluate(() => caches.keys()).catch(() => []);
        if (names.length === 1 && names[0] !== old) {
          break;
        }
        assert.ok(tries < 100, `the offline copies are still ${JSON.stringify(names)}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      // The new copy took the programs from the old one: only what changed came again.
      assert.deepEqual(asked.filter((file) => /\.(wasm|css)$/.test(file)), ['wirebox.css']);
      await context.setOffline(true);
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await page.reload();
      const css = await page.evaluate(async () => (await fetch('wirebox.css')).text());
      assert.match(css, /a new build/);
      await runsAsNative(page, firstKeys[0]);
    } finally {
      await context.close();
      server.close();
    }
  });
});
