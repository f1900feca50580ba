// Demo links that play a key script, Copy link for the keys of a run, and Record.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { enlarged, readGif } from './gif.mjs';
import {
  difference, keyWaits, nativeSnapshots, newPage, noNative, openSite, picture, start,
  waitForKeyWait, waitForState,
} from './support.mjs';

const desktop = { viewport: { width: 1280, height: 900 } };
const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

let site;

before(async () => {
  site = await openSite();
});

after(async () => {
  await site?.close();
});

async function press(page, key) {
  const waits = await keyWaits(page);
  await page.keyboard.press(key);
  await waitForKeyWait(page, waits + 1);
}

async function downloaded(download) {
  const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-web-'));
  try {
    const file = path.join(dir, 'download');
    await download.saveAs(file);
    return readFileSync(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The recording's structure, and its last frame against the picture the page shows.
function checkRecording(bytes, shown, frameCount) {
  const gif = readGif(bytes);
  assert.deepEqual([gif.width, gif.height], [1400, 1050], 'the 4:3 shape of pictures for people');
  assert.deepEqual(gif.palette?.slice(0, 16), palette);
  assert.equal(gif.frames.length, frameCount, 'one frame per picture shown');
  assert.equal(difference(gif.shown, enlarged(shown)), '', 'the last frame is the picture');
  return gif;
}

describe('Record', () => {
  let page;

  before(async () => {
    page = await newPage(site.browser, desktop);
    await page.goto(site.url);
  });

  after(async () => {
    await page?.context().close();
  });

  test('Record, keys, Stop recording: a GIF of each picture shown meanwhile', async () => {
    await start(page, 'boxmove');
    assert.equal(await page.isEnabled('#record'), true);
    await page.click('#record');
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'true');
    assert.equal(await page.textContent('#record'), 'Stop recording');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                 'the keyboard goes back to the picture');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) {
      await press(page, key);
    }
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.gif$/);
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'false');
    const gif = checkRecording(await downloaded(download), shown, 4);
    assert.ok(gif.frames.slice(0, -1).every(({ delayCs }) => delayCs > 0),
              'every frame but the last lasts as long as it was shown');
  });

  test('the end of the program completes the recording, and the page downloads it', async () => {
    await page.click('#record');
    await press(page, 'ArrowDown');
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.keyboard.press(' ')]);
    await waitForState(page, 'ended');
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.gif$/);
    checkRecording(await downloaded(download), shown, 2);
    assert.equal(await page.isDisabled('#record'), true);
  });
});
