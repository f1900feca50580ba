// node icons.mjs PICTURE.png OUTDIR SIZE...: the page's icons, cut from a program's own picture
// (an indexed 640 x 350 snapshot): the square around what it draws, shown with the 4:3 screen's
// tall pixels, each icon pixel the average of the screen pixels it covers.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { readIndexedPng, writeRgbaPng } from './png.mjs';

const messageRows = 14;
const frameColour = 11;
// A screen pixel is this many times as tall as it is wide on a 4:3 screen of 640 x 350.
const pixelAspect = (3 / 350) / (4 / 640);
const margin = 1.12;

const [source, outDir, ...sizes] = process.argv.slice(2);
const picture = readIndexedPng(readFileSync(source));
const { width, height, palette, pixels } = picture;

// What the program drew: every pixel below the message line that is neither background nor frame.
let left = width;
let right = -1;
let top = height;
let bottom = -1;
for (let y = messageRows; y < height; ++y) {
  for (let x = 0; x < width; ++x) {
    const colour = pixels[y * width + x];
    if (colour !== 0 && colour !== frameColour) {
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
}
if (right < 0) {
  throw new Error(`${source} shows nothing to cut an icon from`);
}
const side = margin * Math.max(right - left + 1, (bottom - top + 1) * pixelAspect);
const cut = {
  left: (left + right + 1) / 2 - side / 2,
  top: (top + bottom + 1) / 2 - side / pixelAspect / 2,
  columns: side,
  rows: side / pixelAspect,
};

// The screen pixels that output pixel `i` of `n` covers along one axis, with their shares.
function cover(i, n, start, length, limit) {
  const from = start + (i * length) / n;
  const to = start + ((i + 1) * length) / n;
  const shares = [];
  for (let s = Math.floor(from); s < to; ++s) {
    const share = Math.min(to, s + 1) - Math.max(from, s);
    if (share > 0 && s >= 0 && s < limit) {
      shares.push([s, share]);
    }
  }
  return shares;
}

mkdirSync(outDir, { recursive: true });
for (const size of sizes.map(Number)) {
  const rgba = new Uint8Array(size * size * 4);
  for (let v = 0; v < size; ++v) {
    const rows = cover(v, size, cut.top, cut.rows, height);
    for (let u = 0; u < size; ++u) {
      const columns = cover(u, size, cut.left, cut.columns, width);
      const sum = [0, 0, 0];
      let total = 0;
      for (const [y, wy] of rows) {
        for (const [x, wx] of columns) {
          const rgb = palette[pixels[y * width + x]];
          for (let c = 0; c < 3; ++c) {
            sum[c] += rgb[c] * wx * wy;
          }
          total += wx * wy;
        }
      }
      const at = (v * size + u) * 4;
      for (let c = 0; c < 3; ++c) {
        rgba[at + c] = total > 0 ? Math.round(sum[c] / total) : 0;
      }
      rgba[at + 3] = 255;
    }
  }
  writeFileSync(path.join(outDir, `wirebox-${size}.png`), writeRgbaPng(size, size, rgba));
}
