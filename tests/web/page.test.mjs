// The programs' page in headless Chromium, served from build-web/site on this machine.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  builtPrograms, difference, downloaded, enlarged, keyWaits, newPage, picture, press, readPng,
  siteForTests, start, waitForKeyWait, waitForState, width,
} from './helpers.mjs';

const viewportLeft = 50;
const viewportTop = 50;

let page;
// One page for all: each test goes on from where the one before left the program.
siteForTests(async ({ browser, url }) => {
  page = await newPage(browser, { viewport: { width: 1280, height: 900 } });
  await page.goto(url);
});

function pixelsOf(pixels, color) {
  const found = [];
  pixels.forEach((value, i) => {
    if (value === color) {
      found.push([i % width, Math.floor(i / width)]);
    }
  });
  return found;
}

// The message line: text in light grey on the console's first row of 14 pixels.
function messageRow(pixels) {
  return pixels.slice(0, 14 * width).filter((value) => value === 7).length;
}

describe('boxmove', () => {
  test('an arrow moves the box 3 pixels, drawn whole with the message line', async () => {
    await start(page, 'boxmove');
    const first = await picture(page);
    const box = pixelsOf(first, 12);
    // The box's front left edge stands at viewport x 170 before any move.
    assert.equal(Math.min(...box.map(([x]) => x)), viewportLeft + 170);
    assert.ok(messageRow(first) > 100, 'the message is on the first text row');

    await press(page, 'ArrowRight');
    const moved = await picture(page);
    const expected = box.map(([x, y]) => `${x + 3},${y}`).sort();
    assert.deepEqual(pixelsOf(moved, 12).map(([x, y]) => `${x},${y}`).sort(), expected);
    assert.deepEqual(pixelsOf(moved, 11), pixelsOf(first, 11), 'the frame stays');
    assert.ok(messageRow(moved) > 100, 'the message is written again');
  });

  test('Save picture gives the shown screen as an indexed PNG at 4:3, 1400 × 1050', async () => {
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.png$/);
    const png = readPng(await downloaded(download));
    assert.deepEqual([png.width, png.height, png.depth, png.colorType], [1400, 1050, 4, 3]);
    assert.equal(png.chunks.PLTE.length, 16 * 3);
    assert.equal(png.chunks.pHYs, undefined, 'square pixels');
    // Every row 3 times; screen column x over output columns [35x / 16, 35(x + 1) / 16).
    assert.equal(difference(png.pixels, enlarged(shown)), '', 'the enlarged screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                 'the keyboard goes back to the picture');
  });

  test('Alt+Enter fills the screen and back, and is no key for the program', async () => {
    const waits = await keyWaits(page);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen-area');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.equal(await keyWaits(page), waits);
  });

  test('space ends it; the page says so and starts it again from the beginning', async () => {
    await page.keyboard.press(' ');
    await waitForState(page, 'ended');
    assert.equal(await page.textContent('#status-text'), 'boxmove has ended.');
    await page.click('#again');
    await waitForState(page, 'running');
    await waitForKeyWait(page, 1);
    const box = pixelsOf(await picture(page), 12);
    assert.equal(Math.min(...box.map(([x]) => x)), viewportLeft + 170);
  });
});

describe('boxfaces', { skip: !builtPrograms.includes('boxfaces') && 'boxfaces is not built' }, () => {
  test('answer 1 and a key: the front face is hatched in horizontal lines of colour 13', async () => {
    await start(page, 'boxfaces');
    await press(page, '1');
    await press(page, 'x');
    const pixels = await picture(page);
    // The front face abdc, (170, 100)-(270, 200) in the viewport, inside its edges. The label d
    // inside it is drawn again in colour 4 after the fill.
    const rows = [];
    for (let y = viewportTop + 101; y < viewportTop + 200; ++y) {
      const row = new Set();
      for (let x = viewportLeft + 171; x < viewportLeft + 270; ++x) {
        const value = pixels[y * width + x];
        if (value !== 4) {
          row.add(value);
        }
      }
      rows.push([...row]);
    }
    const filled = rows.filter((row) => row.length === 1 && row[0] === 13).length;
    const empty = rows.filter((row) => row.length === 1 && row[0] === 0).length;
    assert.equal(filled + empty, rows.length, 'every row is one colour: horizontal lines');
    assert.ok(filled > 10 && empty > 10, `stripes: ${filled} lines of colour 13, ${empty} blank`);
  });
});
