// A first visit, as the server sees it: until the first picture only the page and the program
// started come over the network, compressed, and the rest of the site follows for the offline
// copy once the program runs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { serve } from '../../web/serve.mjs';
import { builtPrograms, launchChromium, newPage, site, start } from './helpers.mjs';

let server;
let url;
let browser;
// Every connection's bytes, every path asked for in order, and the length of each file's last
// body sent, as compressed.
const sockets = [];
const asked = [];
const lengths = new Map();

before(async () => {
  ({ server, url } = await serve(site));
  server.on('connection', (socket) => sockets.push(socket));
  server.on('request', (request, response) => {
    const file = new URL(request.url, url).pathname.slice(1);
    asked.push(file);
    const writeHead = response.writeHead;
    response.writeHead = (status, headers) => {
      lengths.set(file, Number(headers['Content-Length']));
      return writeHead.call(response, status, headers);
    };
  });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

const sent = () => sockets.reduce((sum, socket) => sum + socket.bytesWritten, 0);
const programFiles = (name) => [`${name}.wasm`, `${name}.js`];

test('before its first picture a program costs at most 1.3 times its own download', async () => {
  const name = 'boxfaces';
  const page = await newPage(browser, { viewport: { width: 1280, height: 900 } });
  try {
    const before = sent();
    asked.length = 0;
    await page.goto(url);
    await start(page, name);
    const firstPicture = sent() - before;
    const askedBefore = [...asked];
    assert.deepEqual(askedBefore.filter((file) => /\.wasm$/.test(file)), [`${name}.wasm`]);
    const program = programFiles(name).reduce((sum, file) => sum + lengths.get(file), 0);
    assert.ok(firstPicture <= 1.3 * program,
              `${firstPicture} bytes before the first picture, for a program of ${program}: ` +
              `${askedBefore.join(' ')}`);

    // Then the rest, while the program waits for its key.
    await page.waitForFunction(() => document.documentElement.dataset.offline === 'complete',
                               null, { timeout: 60000 });
    for (const other of builtPrograms.filter((program) => program !== name)) {
      for (const file of programFiles(other)) {
        assert.ok(asked.includes(file), `${file} is kept for offline use`);
      }
    }
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  } finally {
    await page.context().close();
  }
});
