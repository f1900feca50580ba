// On a click: fetch and instantiate an empty WebAssembly module, then put one 640 × 350 picture of
// colour indices on the canvas, enlarged by whole numbers as the programs' page does. The page
// marks the picture the way the programs' page does, so that one harness times both.
'use strict';

const width = 640;
const height = 350;
const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// A frame and a filled box: something for every row to hold, as a program's first picture has.
function indexedPicture() {
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const frame = x === 0 || y === 0 || x === width - 1 || y === height - 1;
      const box = x >= 270 && x < 370 && y >= 125 && y < 225;
      indices[y * width + x] = frame ? 15 : box ? 9 : 1;
    }
  }
  return indices;
}

async function draw() {
  await WebAssembly.instantiateStreaming(fetch('empty.wasm'));
  const canvas = document.getElementById('picture');
  const source = document.createElement('canvas');
  source.width = width;
  source.height = height;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(width, height);
  const indices = indexedPicture();
  for (let i = 0; i < indices.length; ++i) {
    const rgb = palette[indices[i]];
    image.data[i * 4] = rgb >> 16;
    image.data[i * 4 + 1] = (rgb >> 8) & 0xff;
    image.data[i * 4 + 2] = rgb & 0xff;
    image.data[i * 4 + 3] = 0xff;
  }
  sourceContext.putImageData(image, 0, 0);
  const ratio = window.devicePixelRatio || 1;
  const scaleX = Math.max(1, Math.round(canvas.clientWidth * ratio / width));
  const scaleY = Math.max(1, Math.round(canvas.clientHeight * ratio / height));
  canvas.width = width * scaleX;
  canvas.height = height * scaleY;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(source, 0, 0, canvas.width, canvas.height);
  document.body.dataset.program = 'floor';
  canvas.dataset.keyWaits = '1';
}

document.querySelector('li[data-program=floor] button').addEventListener('click', draw);
