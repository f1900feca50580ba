// What the page's tests share: the served site, Chromium, the canvas read back as colour
// indices, downloads, PNG files, and the native programs' headless snapshots to compare with.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.WIREBOX_SITE ?? path.join(repo, 'build-web/site');
export const { builtPrograms } = await import(path.join(site, 'programs.js'));
// The host build's programs, for the pictures the page must equal: those of `./wirebox test`,
// else those `./wirebox web-test` and `./wirebox PROGRAM` build.
export const nativeBin = process.env.WIREBOX_NATIVE_BIN ??
  ['build/bin', 'build-run/bin'].map((dir) => path.join(repo, dir))
    .find((dir) => builtPrograms.every((name) => existsSync(path.join(dir, name)))) ??
  path.join(repo, 'build/bin');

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

// The site served on a free port and one Chromium: { url, browser, close }, with the rest of what
// `serveSite` gives (web/serve.mjs's own server, or one that counts what it sends).
export async function openSite(serveSite = serve) {
  const served = await serveSite(site);
  const browser = await launchChromium();
  return {
    ...served,
    browser,
    close: async () => {
      await browser.close();
      served.server.close();
    },
  };
}

// The site and Chromium for every test of the calling file, opened before the first and closed
// after the last; the object's url and browser are there once the tests run. `setUp` runs in
// the same hook, as the file's own top-level hooks would not wait for this one.
export function siteForTests(setUp = async () => {}, serveSite = serve) {
  const opened = {};
  before(async () => {
    Object.assign(opened, await openSite(serveSite));
    await setUp(opened);
  });
  after(async () => {
    await opened.close?.();
  });
  return opened;
}

// A page in a context of its own; any error in the page fails the test.
export async function newPage(browser, options) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.on('pageerror', (error) => assert.fail(`the page failed: ${error}`));
  return page;
}

export async function keyWaits(page) {
  return Number(await page.getAttribute('#picture', 'data-key-waits') ?? 0);
}

export async function waitForKeyWait(page, count) {
  await page.waitForFunction(
    (n) => Number(document.getElementById('picture').dataset.keyWaits) >= n, count);
}

export async function waitForState(page, state) {
  await page.waitForFunction((s) => document.body.dataset.state === s, state);
}

// Starts a program from the list and waits for its first key wait.
export async function start(page, name) {
  await page.click(`li[data-program=${name}] button`);
  await page.waitForFunction((n) => document.body.dataset.state === 'running' &&
                                    document.body.dataset.program === n, name);
  await waitForKeyWait(page, 1);
}

// Types one key and waits until the program waits for the next one.
export async function press(page, key) {
  const waits = await keyWaits(page);
  await page.keyboard.press(key);
  await waitForKeyWait(page, waits + 1);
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

// The bytes of a download, read through a file as a person gets them.
export async function downloaded(download) {
  const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-web-'));
  try {
    const file = path.join(dir, 'download');
    await download.saveAs(file);
    return readFileSync(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// PNG chunks by type, and the pixel rows after undoing the filters: one value a pixel for 4- and
// 8-bit indexed or grey pictures, else the 8-bit samples one after the other.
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
  const depth = ihdr[8];
  assert.ok(depth === 8 || depth === 4, 'the test reads 8- and 4-bit samples only');
  // Samples per pixel of grey, RGB, indexed, grey with alpha and RGBA.
  const samples = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[ihdr[9]];
  assert.ok(depth === 8 || samples === 1, '4-bit samples only in grey or indexed pictures');
  const stride = Math.ceil((w * samples * depth) / 8);
  // The filters look back a whole pixel, or one byte where a pixel is smaller.
  const back = Math.max(1, (samples * depth) / 8);
  const raw = inflateSync(Buffer.concat(idat));
  const rows = [];
  let previous = new Uint8Array(stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= back ? row[x - back] : 0;
      const b = previous[x];
      const c = x >= back ? previous[x - back] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
        ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const add = [0, a, b, (a + b) >> 1, paeth][filter];
      row[x] = (row[x] + add) & 0xff;
    }
    if (depth === 8) {
      rows.push(...row);
    } else {
      for (let x = 0; x < w; ++x) {
        rows.push((row[x >> 1] >> (x & 1 ? 0 : 4)) & 0x0f);
      }
    }
    previous = row;
  }
  return { chunks, width: w, height: h, depth: ihdr[8], colorType: ihdr[9], pixels: rows };
}

// A screen picture as pictures for people show it: 1400 x 1050, every row 3 times, screen
// column x over output columns [floor(35x / 16), floor(35(x + 1) / 16)).
export function enlarged(pixels) {
  const column = new Array(1400);
  for (let x = 0; x < width; ++x) {
    column.fill(x, Math.floor(x * 35 / 16), Math.floor((x + 1) * 35 / 16));
  }
  const out = new Array(1400 * 1050);
  for (let y = 0; y < 1050; ++y) {
    for (let x = 0; x < 1400; ++x) {
      out[y * 1400 + x] = pixels[Math.floor(y / 3) * width + column[x]];
    }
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

export const nativeBuilt = builtPrograms.every((name) => existsSync(path.join(nativeBin, name)));
export const noNative = !nativeBuilt &&
  `the native programs are not built in ${nativeBin} (./wirebox test builds them)`;

// The native program's headless snapshots for `codes` on standard input (bytes, or a string of
// one-byte characters) and `env`: the pictures at each key wait and at the end, as colour
// indices, and its exit status and error.
export function nativeSnapshots(name, codes, env = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-native-'));
  try {
    const run = spawnSync(path.join(nativeBin, name), [], {
      cwd: dir,
      input: Buffer.from(codes),
      env: { ...process.env, WIREBOX_DISPLAY: 'headless', WIREBOX_SNAPSHOTS: 'shots', ...env },
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    assert.ok(run.status !== null, `${name} ran to an end: ${run.error ?? run.signal}`);
    const shots = existsSync(path.join(dir, 'shots'))
      ? readdirSync(path.join(dir, 'shots')).filter((f) => /^\d{8}\.png$/.test(f)).sort()
      : [];
    return {
      status: run.status,
      stderr: run.stderr.toString(),
      pictures: shots.map((f) => readPng(readFileSync(path.join(dir, 'shots', f))).pixels),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// How many pixels differ, and the first one, for a message that helps; '' when none does.
export function difference(got, expected) {
  if (got.length !== expected.length) {
    return `${got.length} pixels instead of ${expected.length}`;
  }
  let count = 0;
  let first = null;
  for (let i = 0; i < expected.length; ++i) {
    if (got[i] !== expected[i]) {
      count += 1;
      first ??= `(${i % width}, ${Math.floor(i / width)}): ${got[i]} instead of ${expected[i]}`;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, first at ${first}`;
}
