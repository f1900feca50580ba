// Reads a GIF file whole: its structure checked block by block, every frame decoded (LZW) and
// laid over the ones before, as a viewer shows them.
import assert from 'node:assert/strict';

function subBlocks(bytes, at) {
  const parts = [];
  for (;;) {
    assert.ok(at < bytes.length, 'the file ends inside a block');
    const size = bytes[at];
    at += 1;
    if (size === 0) {
      return { data: Buffer.concat(parts), next: at };
    }
    parts.push(bytes.subarray(at, at + size));
    at += size;
  }
}

function decodeLzw(data, minimumCodeSize, pixelCount) {
  const clear = 1 << minimumCodeSize;
  const end = clear + 1;
  const out = new Uint8Array(pixelCount);
  let written = 0;
  let dictionary = [];
  let codeSize = minimumCodeSize + 1;
  let previous = null;
  const reset = () => {
    dictionary = [];
    for (let i = 0; i < clear; ++i) {
      dictionary.push([i]);
    }
    dictionary.push(null, null);
    codeSize = minimumCodeSize + 1;
    previous = null;
  };
  reset();
  let bits = 0;
  let bitCount = 0;
  for (let at = 0; at < data.length;) {
    while (bitCount < codeSize && at < data.length) {
      bits |= data[at++] << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) {
      break;
    }
    const code = bits & ((1 << codeSize) - 1);
    bits >>>= codeSize;
    bitCount -= codeSize;
    if (code === clear) {
      reset();
      continue;
    }
    if (code === end) {
      break;
    }
    let entry;
    if (code < dictionary.length && dictionary[code]) {
      entry = dictionary[code];
      if (previous) {
        dictionary.push([...previous, entry[0]]);
      }
    } else {
      assert.ok(previous && code === dictionary.length, `LZW code ${code} out of order`);
      entry = [...previous, previous[0]];
      dictionary.push(entry);
    }
    for (const value of entry) {
      assert.ok(written < pixelCount, 'a frame holds more pixels than its size');
      out[written++] = value;
    }
    previous = entry;
    if (dictionary.length === 1 << codeSize && codeSize < 12) {
      codeSize += 1;
    }
  }
  assert.equal(written, pixelCount, 'a frame holds fewer pixels than its size');
  return out;
}

// { width, height, palette (0xRRGGBB), frames: [{ left, top, width, height, delayCs }], shown }
// where `shown` is the picture after the last frame, as colour indices.
export function readGif(bytes) {
  const signature = bytes.toString('latin1', 0, 6);
  assert.ok(signature === 'GIF89a' || signature === 'GIF87a', `signature ${signature}`);
  const width = bytes.readUInt16LE(6);
  const height = bytes.readUInt16LE(8);
  const flags = bytes[10];
  let at = 13;
  let palette = null;
  if (flags & 0x80) {
    const entries = 2 << (flags & 7);
    palette = [];
    for (let i = 0; i < entries; ++i) {
      palette.push((bytes[at + 3 * i] << 16) | (bytes[at + 3 * i + 1] << 8) | bytes[at + 3 * i + 2]);
    }
    at += 3 * entries;
  }
  const shown = new Uint8Array(width * height);
  const frames = [];
  let delayCs = 0;
  for (;;) {
    assert.ok(at < bytes.length, 'no trailer: the file is cut short');
    const introducer = bytes[at];
    if (introducer === 0x3b) {
      assert.equal(at + 1, bytes.length, 'bytes after the trailer');
      break;
    }
    if (introducer === 0x21) {
      const label = bytes[at + 1];
      const { data, next } = subBlocks(bytes, at + 2);
      if (label === 0xf9) {
        delayCs = data.readUInt16LE(1);
      }
      at = next;
      continue;
    }
    assert.equal(introducer, 0x2c, `block 0x${introducer.toString(16)} at ${at}`);
    const frame = { left: bytes.readUInt16LE(at + 1), top: bytes.readUInt16LE(at + 3),
                    width: bytes.readUInt16LE(at + 5), height: bytes.readUInt16LE(at + 7),
                    delayCs };
    const frameFlags = bytes[at + 9];
    at += 10;
    assert.equal(frameFlags & 0x40, 0, 'interlaced frames are not expected');
    if (frameFlags & 0x80) {
      at += 3 * (2 << (frameFlags & 7));
    }
    assert.ok(frame.left + frame.width <= width && frame.top + frame.height <= height,
              'a frame outside the picture');
    const minimumCodeSize = bytes[at];
    const { data, next } = subBlocks(bytes, at + 1);
    at = next;
    const pixels = decodeLzw(data, minimumCodeSize, frame.width * frame.height);
    for (let y = 0; y < frame.height; ++y) {
      shown.set(pixels.subarray(y * frame.width, (y + 1) * frame.width),
                (frame.top + y) * width + frame.left);
    }
    frames.push(frame);
    delayCs = 0;
  }
  return { width, height, palette, frames, shown };
}
