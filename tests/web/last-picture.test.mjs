// A program that ends by itself right after its last picture: the page goes on showing that
// picture, as the native program's end snapshot has it, and Save picture saves it.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../web/serve.mjs';
import {
  assertSavedShows, picture, differing, keyWaits, launchChromium, nativeSnapshots, readPng,
  site, start, waitForKeyWait,
} from './support.mjs';

let server;
let browser;
let page;

before(async () => {
  let url;
  ({ server, url } = await serve(site));
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  page.on('pageerror', (error) => assert.fail(`the page failed: ${error}`));
  await page.goto(url);
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function savedPicture() {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-web-'));
  try {
    const file = path.join(dir, 'picture.png');
    await download.saveAs(file);
    return readPng(readFileSync(file));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Both draw their ninth picture after the eighth key and close the graphics mode at once.
describe('the picture after the end', () => {
  for (const program of ['boxgrow', 'boxscale']) {
    test(`${program}: the canvas and the saved file show the native end snapshot`, async () => {
      const keys = '12345678';
      const native = nativeSnapshots(program, keys);
      assert.equal(native.length, keys.length + 1, 'a snapshot per key wait and one at the end');
      const end = native.at(-1);
      assert.ok(differing(end, native.at(-2)) > 0, 'the last picture is new');

      await start(page, program);
      for (const [i, key] of [...keys].entries()) {
        const waits = await keyWaits(page);
        await page.keyboard.press(key);
        if (i < keys.length - 1) {
          await waitForKeyWait(page, waits + 1);
        }
      }
      await page.waitForFunction(() => document.body.dataset.state === 'ended');

      const shown = await picture(page);
      assert.equal(differing(shown, end), 0, 'pixels of the canvas that differ from the end');
      assertSavedShows(await savedPicture(), end, 'the saved picture');
    });
  }
});
