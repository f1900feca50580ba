// The programs' page in headless Chromium, served from build-web/site on this machine.
import assert from 'node:assert/strict';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.WIREBOX_SITE ?? path.join(repo, 'build-web/site');
const { builtPrograms } = await import(path.join(site, 'programs.js'));

const width = 640;
const height = 350;
const viewportLeft = 50;
const viewportTop = 50;
const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('Chromium is not on PATH: install Debian\'s chromium package');
}

let server;
let browser;
let page;

before(async () => {
  let url;
  ({ server, url } = await serve(site));
  browser = await chromium.launch({
    executablePath: chromiumOnPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  page.on('pageerror', (error) => assert.fail(`the page failed: ${error}`));
  await page.goto(url);
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function keyWaits() {
  return Number(await page.getAttribute('#picture', 'data-key-waits') ?? 0);
}

async function waitForKeyWait(count) {
  await page.waitForFunction((n) => Number(document.getElementById('picture').dataset.keyWaits) >= n,
                             count);
}

async function start(name) {
  await page.click(`li[data-program=${name}] button`);
  await page.waitForFunction((n) => document.body.dataset.state === 'running' &&
                                    document.body.dataset.program === n, name);
  await waitForKeyWait(1);
}

// Types one key and waits until the program waits for the next one.
async function press(key) {
  const before = await keyWaits();
  await page.keyboard.press(key);
  await waitForKeyWait(before + 1);
}

// The shown picture as colour indices, read back from the canvas: it holds a whole-number
// enlargement, so every pixel's top-left sample is the pixel itself.
async function picture() {
  const rgb = await page.evaluate(([w, h]) => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const scaleX = canvas.width / w;
    const scaleY = canvas.height / h;
    const out = new Array(w * h);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = (y * scaleY * canvas.width + x * scaleX) * 4;
        out[y * w + x] = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      }
    }
    return out;
  }, [width, height]);
  return rgb.map((value) => {
    const index = palette.indexOf(value);
    assert.notEqual(index, -1, `colour ${value.toString(16)} is not in the palette`);
    return index;
  });
}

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

// PNG chunks by type, and the pixel rows after undoing the filters.
function readPng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const chunks = {};
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') {
      idat.push(data);
    }
    chunks[type] = data;
    at += 12 + length;
  }
  const ihdr = chunks.IHDR;
  const w = ihdr.readUInt32BE(0);
  const h = ihdr.readUInt32BE(4);
  const raw = inflateSync(Buffer.concat(idat));
  const rows = [];
  let previous = new Uint8Array(w);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (w + 1)];
    const row = Uint8Array.from(raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1)));
    for (let x = 0; x < w; ++x) {
      const a = x > 0 ? row[x - 1] : 0;
      const b = previous[x];
      const c = x > 0 ? previous[x - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
        ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const add = [0, a, b, (a + b) >> 1, paeth][filter];
      row[x] = (row[x] + add) & 0xff;
    }
    rows.push(...row);
    previous = row;
  }
  return { chunks, width: w, height: h, depth: ihdr[8], colorType: ihdr[9], pixels: rows };
}

describe('boxmove', () => {
  test('an arrow moves the box 3 pixels, drawn whole with the message line', async () => {
    await start('boxmove');
    const first = await picture();
    const box = pixelsOf(first, 12);
    // The box's front left edge stands at viewport x 170 before any move.
    assert.equal(Math.min(...box.map(([x]) => x)), viewportLeft + 170);
    assert.ok(messageRow(first) > 100, 'the message is on the first text row');

    await press('ArrowRight');
    const moved = await picture();
    const expected = box.map(([x, y]) => `${x + 3},${y}`).sort();
    assert.deepEqual(pixelsOf(moved, 12).map(([x, y]) => `${x},${y}`).sort(), expected);
    assert.deepEqual(pixelsOf(moved, 11), pixelsOf(first, 11), 'the frame stays');
    assert.ok(messageRow(moved) > 100, 'the message is written again');
  });

  test('Save picture gives the shown screen as an indexed PNG at 4:3, 1400 × 1050', async () => {
    const shown = await picture();
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.png$/);
    const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-web-'));
    try {
      const file = path.join(dir, 'picture.png');
      await download.saveAs(file);
      const png = readPng(readFileSync(file));
      assert.deepEqual([png.width, png.height, png.depth, png.colorType], [1400, 1050, 8, 3]);
      assert.equal(png.chunks.PLTE.length, 16 * 3);
      assert.equal(png.chunks.pHYs, undefined, 'square pixels');
      // Every row 3 times; output column x shows screen column (16x + 15) / 35.
      const enlarged = [];
      for (let y = 0; y < 1050; ++y) {
        for (let x = 0; x < 1400; ++x) {
          enlarged.push(shown[Math.floor(y / 3) * width + Math.floor((16 * x + 15) / 35)]);
        }
      }
      assert.ok(png.pixels.length === enlarged.length &&
                png.pixels.every((value, i) => value === enlarged[i]), 'the enlarged screen');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                 'the keyboard goes back to the picture');
  });

  test('Alt+Enter fills the screen and back, and is no key for the program', async () => {
    const waits = await keyWaits();
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.equal(await keyWaits(), waits);
  });

  test('space ends it; the page says so and starts it again from the beginning', async () => {
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    assert.match(await page.textContent('#status-text'), /boxmove has ended \(exit status 0\)/);
    await page.click('#again');
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitForKeyWait(1);
    const box = pixelsOf(await picture(), 12);
    assert.equal(Math.min(...box.map(([x]) => x)), viewportLeft + 170);
  });
});

describe('boxfaces', { skip: !builtPrograms.includes('boxfaces') && 'boxfaces is not built' }, () => {
  test('answer 1 and a key: the front face is hatched in horizontal lines of colour 13', async () => {
    await start('boxfaces');
    await press('1');
    await press('x');
    const pixels = await picture();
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
