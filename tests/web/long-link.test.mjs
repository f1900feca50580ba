// Long demo links: a link far longer than a server's usual limit opens in a fresh browser, and a
// run whose link would be too long for many servers gets its key script as a file instead.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  difference, downloaded, nativeSnapshots, newPage, noNative, picture, siteForTests,
  waitForKeyWait,
} from './helpers.mjs';

const desktop = { viewport: { width: 1280, height: 900 } };
const site = siteForTests();

test('a link of 120 000 characters opens in a fresh browser and plays its keys',
     { skip: noNative }, async () => {
  // Spaces between two keys are as long as anyone likes.
  const link = `${site.url}?program=boxmove&delay=0&keys=Right${'%20'.repeat(40000)}Up`;
  assert.ok(link.length > 120_000);
  const page = await newPage(site.browser, desktop);
  try {
    await page.goto(link);
    await page.waitForFunction(() => document.body.dataset.program === 'boxmove');
    await waitForKeyWait(page, 3);
    const native = nativeSnapshots('boxmove', [0, 0x4d, 0, 0x48]);
    assert.equal(difference(await picture(page), native.pictures.at(-1)), '');
  } finally {
    await page.context().close();
  }
});

test('past 8000 characters Copy link saves the key script instead',
     { timeout: 120000 }, async () => {
  const script = `${'Left Right '.repeat(600)}Up`;
  const page = await newPage(site.browser, desktop);
  try {
    await page.goto(`${site.url}?program=boxmove&delay=0&keys=${encodeURIComponent(script)}`);
    await page.waitForFunction(() => document.body.dataset.program === 'boxmove');
    // Every key typed: 1201 pictures, more than the default wait allows on a busy machine.
    await page.waitForFunction(
      (n) => Number(document.getElementById('picture').dataset.keyWaits) >= n, 1202,
      { timeout: 100000 });
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click('#copy-link')]);
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.keys$/);
    assert.match(await page.textContent('#status-text'),
                 /too long for many web servers \(\d+ characters\), so its keys are saved as a key script file/);
    assert.equal(await page.isHidden('#link-line'), true);
    // The key log's own script: every key read, in order.
    const saved = (await downloaded(download)).toString();
    assert.deepEqual(saved.trim().split(/\s+/), script.split(' '));
  } finally {
    await page.context().close();
  }
});
