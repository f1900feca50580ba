// Save picture's file: written by the program without a compressor of its own and compressed by
// the browser, it must still be the screen, in its palette, at a size worth mailing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  difference, downloaded, enlarged, newPage, picture, press, readPng, siteForTests, start,
  waitForState,
} from './helpers.mjs';

const site = siteForTests();

test('the saved PNG is compressed, and is the screen while it runs and after its end', async () => {
  const page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
  try {
    await page.goto(site.url);
    await start(page, 'boxmove');
    await press(page, 'ArrowRight');
    for (const moment of ['running', 'ended']) {
      if (moment === 'ended') {
        await page.keyboard.press(' ');
        await waitForState(page, 'ended');
      }
      const shown = await picture(page);
      const [download] = await Promise.all([page.waitForEvent('download'),
                                            page.click('#save')]);
      const bytes = await downloaded(download);
      const png = readPng(bytes);
      assert.deepEqual([png.width, png.height, png.colorType], [1400, 1050, 3], moment);
      assert.equal(png.chunks.PLTE.length, 16 * 3, moment);
      assert.equal(difference(png.pixels, enlarged(shown)), '', moment);
      assert.ok(bytes.length < 40_000, `${moment}: ${bytes.length} bytes`);
    }
  } finally {
    await page.context().close();
  }
});
