// What the page's tests share: the browser, the picture on the canvas, PNG files and the native
// programs' snapshots to hold them against.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.WIREBOX_SITE ?? path.join(repo, 'build-web/site');
// The programs built for this machine, which `./wirebox web-test` builds beside the page.
export const nativeBin = process.env.WIREBOX_NATIVE_BIN ?? path.join(repo, 'build-run/bin');

export const width = 640;
export const height = 350;
export const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

export function chromiumOnPath() {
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

const chromiumOptions = () => ({
  executablePath: chromiumOnPath(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

export function launchChromium() {
  return chromium.launch(chromiumOptions());
}

// A browser with a profile of its own in `dir`, as a person's is: not incognito.
export function launchChromiumWithProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, { ...chromiumOptions(), ...options });
}

export async function keyWaits(page) {
  return Number(await page.getAttribute('#picture', 'data-key-waits') ?? 0);
}

export async function waitForKeyWait(page, count) {
  await page.waitForFunction((n) => Number(document.getElementById('picture').dataset.keyWaits) >= n,
                             count);
}

// Clicks the program's button and waits for its first key wait.
export async function start(page, name) {
  await page.click(`li[data-program=${name}] button`);
  await page.waitForFunction((n) => document.body.dataset.state === 'running' &&
                                    document.body.dataset.program === n, name);
  await waitForKeyWait(page, 1);
}

// The shown picture as colour indices, read back from the canvas: it holds a whole-number
// enlargement, so every pixel's top-left sample is the pixel itself.
export async function picture(page) {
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

// PNG chunks by type, and the pixel rows after undoing the filters (8-bit indexed or grey).
export function readPng(bytes) {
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

// A screen picture as pictures for people show it: 1400 x 1050, every row 3 times, column x over
// [floor(1400x / 640), floor(1400(x + 1) / 640)).
export function enlarged(pixels) {
  const out = [];
  for (let y = 0; y < height; ++y) {
    const row = [];
    for (let x = 0; x < width; ++x) {
      const repeat = Math.floor((x + 1) * 1400 / width) - Math.floor(x * 1400 / width);
      for (let n = 0; n < repeat; ++n) {
        row.push(pixels[y * width + x]);
      }
    }
    out.push(...row, ...row, ...row);
  }
  return out;
}

// Asserts that a saved picture shows `screen`: the raw 640 x 350 file, or its 4:3 enlargement.
export function assertSavedShows(png, screen, what) {
  if (png.width === width && png.height === height) {
    assert.deepEqual(png.pixels, screen, what);
  } else {
    assert.deepEqual([png.width, png.height], [1400, 1050], `${what}: its size`);
    assert.deepEqual(png.pixels, enlarged(screen), what);
  }
}

// The native program's snapshots, headless, for the key codes in `keys`: one picture of colour
// indices per key wait, and the last one as closegraph left the screen, or as the end of the
// codes found it.
export function nativeSnapshots(program, keys) {
  const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-native-'));
  try {
    const run = spawnSync(path.join(nativeBin, program), [], {
      input: keys,
      env: { ...process.env, WIREBOX_DISPLAY: 'headless', WIREBOX_SNAPSHOTS: dir },
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    assert.ok(run.status !== null, `${program} ran to an end: ${run.error ?? run.signal}`);
    return readdirSync(dir).filter((name) => name.endsWith('.png')).sort()
      .map((name) => readPng(readFileSync(path.join(dir, name))).pixels);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// How many pixels two pictures differ in.
export function differing(a, b) {
  return a.reduce((count, value, i) => count + (value !== b[i] ? 1 : 0), 0);
}
