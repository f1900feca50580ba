// A program that ends by itself right after its last picture: the page goes on showing that
// picture, as the native program's end snapshot has it, and Save picture saves it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  assertSavedShows, difference, downloaded, keyWaits, nativeSnapshots, newPage, picture, readPng,
  siteForTests, start, waitForKeyWait, waitForState,
} from './helpers.mjs';

let page;
siteForTests(async ({ browser, url }) => {
  page = await newPage(browser, { viewport: { width: 1280, height: 900 } });
  await page.goto(url);
});

async function savedPicture() {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  return readPng(await downloaded(download));
}

// Both draw their ninth picture after the eighth key and close the graphics mode at once.
describe('the picture after the end', () => {
  for (const program of ['boxgrow', 'boxscale']) {
    test(`${program}: the canvas and the saved file show the native end snapshot`, async () => {
      const keys = '12345678';
      const native = nativeSnapshots(program, keys).pictures;
      assert.equal(native.length, keys.length + 1, 'a snapshot per key wait and one at the end');
      const end = native.at(-1);
      assert.notEqual(difference(end, native.at(-2)), '', 'the last picture is new');

      await start(page, program);
      for (const [i, key] of [...keys].entries()) {
        const waits = await keyWaits(page);
        await page.keyboard.press(key);
        if (i < keys.length - 1) {
          await waitForKeyWait(page, waits + 1);
        }
      }
      await waitForState(page, 'ended');

      const shown = await picture(page);
      assert.equal(difference(shown, end), '', 'the canvas against the end snapshot');
      assertSavedShows(await savedPicture(), end, 'the saved picture');
    });
  }
});
