// The page's file server as `./wirebox web` runs it: its own process, a site that changes under
// it, and requests it must refuse.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const server_script = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));

function start(directory, port = 0, prefix = undefined) {
  const child = spawn(process.execPath,
                      [server_script, directory, String(port), ...(prefix ? [prefix] : [])],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stderr.on('data', (chunk) => (err += chunk));
  const ended = once(child, 'exit').then(([code]) => ({ code, out, err }));
  const listening = new Promise((resolve, reject) => {
    child.stdout.on('data', () => {
      const url = /http:\/\/\S+\//.exec(out);
      if (url) {
        resolve(url[0]);
      }
    });
    ended.then((result) => reject(new Error(`the server ended: ${JSON.stringify(result)}`)));
  });
  listening.catch(() => {});  // awaited only by the tests that expect the server to run
  return { child, listening, ended };
}

// The status, headers and body of one request for `name`, sent as it is (no `..` resolved on the
// way); `error` when the connection broke.
function request(name, { method = 'GET', while_paused, agent = false, url: base = url,
                         headers = {} } = {}) {
  return new Promise((resolve) => {
    const chunks = [];
    const { hostname, port } = new URL(base);
    const options = { hostname, port, path: `/${name}`, method, agent, headers };
    const outgoing = http.request(options, (response) => {
      if (while_paused) {
        response.pause();
        while_paused().then(() => response.resume());
      }
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode,
                                         headers: response.headers,
                                         body: Buffer.concat(chunks) }));
      response.on('error', (error) => resolve({ status: response.statusCode, error }));
      response.on('aborted', () => resolve({ status: response.statusCode, error: 'aborted' }));
    });
    outgoing.on('error', (error) => resolve({ error }));
    outgoing.end();
  });
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'wirebox-serve-'));
const site = path.join(scratch, 'site');
let server;
let url;

before(async () => {
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'wirebox.js'), 'let x = 1;');
  fs.writeFileSync(path.join(site, 'empty.css'), '');
  fs.writeFileSync(path.join(site, 'notes.txt'), 'not a type the page uses');
  fs.writeFileSync(path.join(scratch, 'secret.js'), 'outside the site');
  fs.symlinkSync(path.join(scratch, 'secret.js'), path.join(site, 'out.js'));
  fs.symlinkSync(scratch, path.join(site, 'up'));
  fs.symlinkSync(path.join(site, 'wirebox.js'), path.join(site, 'sub', 'same.js'));
  fs.mkdirSync(path.join(site, 'dir.js'));
  const started = start(site);
  server = started.child;
  url = await started.listening;
});

after(() => {
  server?.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

describe('what is served', () => {
  test('files of the site, with their type and length', async () => {
    const cases = [
      ['', 200, 'text/html; charset=utf-8', '<p>page</p>'],
      ['wirebox.js', 200, 'text/javascript; charset=utf-8', 'let x = 1;'],
      ['sub/same.js', 200, 'text/javascript; charset=utf-8', 'let x = 1;'],
      ['empty.css', 200, 'text/css; charset=utf-8', ''],
    ];
    for (const [name, status, type, body] of cases) {
      const got = await request(name);
      assert.equal(got.status, status, name);
      assert.equal(got.headers['content-type'], type, name);
      assert.equal(got.headers['content-length'], String(body.length), name);
      assert.equal(got.body.toString(), body, name);
    }
    const head = await request('wirebox.js', { method: 'HEAD' });
    assert.equal(head.headers['content-length'], '10');
    assert.equal(head.body.length, 0);
  });

  test('nothing outside it, nothing that is not a file, no other method', async () => {
    execFileSync('mkfifo', [path.join(site, 'pipe.js')]);
    const cases = [
      ['out.js', 404],          // a symlink that leads out
      ['up/secret.js', 404],    // through a symlinked directory
      ['%2e%2e/secret.js', 404],
      ['..%2fsecret.js', 404],
      ['missing.js', 404],
      ['notes.txt', 404],
      ['dir.js', 404],
      ['pipe.js', 404],         // would block a plain open for ever
      ['wirebox.js%00.png', 404],
      ['%E0%A4%A', 400],
    ];
    for (const [name, status] of cases) {
      assert.equal((await request(name)).status, status, name);
    }
    assert.equal((await request('wirebox.js', { method: 'POST' })).status, 405);
  });
});

describe('compression', () => {
  const page_text = `<!doctype html>${'<p>a line of the page</p>\n'.repeat(200)}`;
  const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
  before(() => {
    fs.writeFileSync(path.join(site, 'long.html'), page_text);
    fs.writeFileSync(path.join(site, 'picture.png'), Buffer.alloc(4000, 1));
  });

  test('text goes out in the coding the browser accepts best, and decodes to the file', async () => {
    const cases = [
      ['gzip, deflate, br, zstd', 'br'],  // as Chromium asks over HTTPS
      ['gzip, deflate', 'gzip'],          // and over plain HTTP
      ['br;q=0.5, gzip;q=0.8', 'gzip'],
      ['br;q=0, *', 'gzip'],
      ['*', 'br'],
      ['GZIP', 'gzip'],
      ['identity', undefined],
      ['gzip;q=0, deflate', undefined],
      ['', undefined],
    ];
    for (const [accept, coding] of cases) {
      const got = await request('long.html', { headers: { 'accept-encoding': accept } });
      assert.equal(got.status, 200, accept);
      assert.equal(got.headers['content-encoding'], coding, accept);
      assert.equal(got.headers.vary, 'Accept-Encoding', accept);
      assert.equal(Number(got.headers['content-length']), got.body.length, accept);
      const text = coding ? decoders[coding](got.body) : got.body;
      assert.equal(text.toString(), page_text, accept);
      if (coding) {
        assert.ok(got.body.length < page_text.length / 10, `${accept}: ${got.body.length} bytes`);
      }
    }
    const head = await request('long.html', { method: 'HEAD', headers: { 'accept-encoding': 'br' } });
    const full = await request('long.html', { headers: { 'accept-encoding': 'br' } });
    assert.equal(head.headers['content-length'], full.headers['content-length']);
    assert.equal(head.body.length, 0);
  });

  test('PNG files and empty files go out as they are', async () => {
    for (const name of ['picture.png', 'empty.css']) {
      const got = await request(name, { headers: { 'accept-encoding': 'gzip, br' } });
      assert.equal(got.status, 200, name);
      assert.equal(got.headers['content-encoding'], undefined, name);
    }
    assert.equal((await request('picture.png')).headers.vary, undefined);
  });

  test('a file the browser has already is not sent again, until it changes', async () => {
    const name = path.join(site, 'kept.js');
    fs.writeFileSync(name, 'let kept = 1;'.repeat(100));
    for (const accept of ['br', 'gzip', '']) {
      const headers = { 'accept-encoding': accept };
      const first = await request('kept.js', { headers });
      const tag = first.headers.etag;
      assert.match(tag, /^"[^"]+"$/, accept);
      const again = await request('kept.js', { headers: { ...headers, 'if-none-match': tag } });
      assert.deepEqual([again.status, again.body.length, again.headers.etag], [304, 0, tag], accept);
      const listed = await request('kept.js',
                                   { headers: { ...headers, 'if-none-match': `"other", W/${tag}` } });
      assert.equal(listed.status, 304, accept);
    }
    const gzip_tag = (await request('kept.js', { headers: { 'accept-encoding': 'gzip' } })).headers.etag;
    const as_brotli = await request('kept.js',
                                    { headers: { 'accept-encoding': 'br', 'if-none-match': gzip_tag } });
    assert.equal(as_brotli.status, 200, 'a tag names the coding too');
    fs.writeFileSync(name, 'let kept = 2;'.repeat(100));
    const changed = await request('kept.js',
                                  { headers: { 'accept-encoding': 'gzip', 'if-none-match': gzip_tag } });
    assert.equal(changed.status, 200);
    assert.equal(zlib.gunzipSync(changed.body).toString(), 'let kept = 2;'.repeat(100));
  });
});

describe('long demo links', () => {
  // A raw request, so that nothing on the way shortens or refuses it.
  const status_for_target = (target) => new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    const socket = net.connect(port, hostname, () => {
      socket.write(`GET ${target} HTTP/1.1\r\nHost: ${hostname}\r\nConnection: close\r\n\r\n`);
    });
    let answer = '';
    const status = () => Number(/^HTTP\/1\.1 (\d+)/.exec(answer)?.[1]);
    socket.on('data', (chunk) => (answer += chunk.toString('latin1')));
    socket.on('end', () => resolve(status()));
    // A refusal may come, and the connection close, before all of the request is sent.
    socket.on('error', (error) => (answer ? resolve(status()) : reject(error)));
  });

  test('a request line as long as Chromium sends is served; a longer one is refused', async () => {
    const query = (length) => `/?program=boxmove&keys=${'Left%20Right%20'.repeat(length)}`
      .slice(0, length);
    assert.equal(await status_for_target(query(20_000)), 200);  // past the usual 16 KB
    assert.equal(await status_for_target(query(2 * 1024 * 1024 - 100)), 200);
    assert.equal(await status_for_target(query(3 * 1024 * 1024)), 431);
    assert.equal((await request('wirebox.js')).status, 200);
  });
});

describe('a site under a sub-path', () => {
  test('is served there and nowhere else; the bare path is sent on to it', async () => {
    const started = start(site, 0, '/some/path/');
    try {
      const at = await started.listening;
      assert.equal(new URL(at).pathname, '/some/path/');
      const origin = new URL(at).origin;
      const cases = [
        ['some/path/', 200],
        ['some/path/wirebox.js', 200],
        ['some/path/../path/wirebox.js', 200],
        ['some/path/%2e%2e/secret.js', 404],
        ['wirebox.js', 404],
        ['some/wirebox.js', 404],
        ['some/pathwirebox.js', 404],
      ];
      for (const [name, status] of cases) {
        assert.equal((await request(name, { url: origin })).status, status, name);
      }
      const bare = await request('some/path', { url: origin });
      assert.deepEqual([bare.status, bare.headers.location], [301, '/some/path/']);
    } finally {
      started.child.kill();
    }
  });

  test('a prefix that is not a path of folders is refused', { timeout: 10000 }, async () => {
    for (const prefix of ['some/path/', '/some/path', '/some//path/', '/some/../path/']) {
      const { code, err } = await start(site, 0, prefix).ended;
      assert.equal(code, 1, prefix);
      assert.match(err, /^wirebox web: the prefix must be a path that begins and ends with \//, prefix);
    }
  });
});

describe('a site that changes while it is served', () => {
  test('files that vanish and come back cost a request, never the server', async () => {
    const name = path.join(site, 'flicker.js');
    const text = 'x'.repeat(4096);
    let flickering = true;
    const flicker = (async () => {
      while (flickering) {
        fs.writeFileSync(name, text);
        await new Promise((resolve) => setImmediate(resolve));
        fs.rmSync(name, { force: true });
        await new Promise((resolve) => setImmediate(resolve));
      }
    })();
    const statuses = new Set();
    const deadline = Date.now() + 3000;
    const clients = Array.from({ length: 16 }, async () => {
      while (Date.now() < deadline) {
        const got = await request('flicker.js');
        assert.equal(got.error, undefined);
        statuses.add(got.status);
        if (got.status === 200) {
          assert.equal(got.body.length, Number(got.headers['content-length']));
        }
      }
    });
    await Promise.all(clients);
    flickering = false;
    await flicker;
    assert.deepEqual([...statuses].filter((s) => s !== 200 && s !== 404), []);
    assert.equal(server.exitCode, null, 'the server is still running');
    assert.equal((await request('wirebox.js')).status, 200);
  });

  test('a file cut short while it is sent breaks the connection instead of hanging', async () => {
    const name = path.join(site, 'big.wasm');
    const size = 64 << 20;
    fs.writeFileSync(name, Buffer.alloc(size, 7));
    // A browser keeps the connection for the next request, so a short body would leave it waiting
    // until the server's idle timeout (5 s) closes it; the break must come well before that.
    const agent = new http.Agent({ keepAlive: true });
    const got = await Promise.race([
      request('big.wasm', {
        agent,
        while_paused: async () => {
          fs.truncateSync(name, 1000);
          await new Promise((resolve) => setTimeout(resolve, 100));
        },
      }),
      new Promise((resolve) => setTimeout(() => resolve({ error: 'still waiting' }), 3000)),
    ]);
    agent.destroy();
    assert.equal(got.error, 'aborted');
    assert.equal((await request('wirebox.js')).status, 200);
    fs.rmSync(name);
  });
});

describe('starting', () => {
  const expect_one_line = async (directory, port, pattern) => {
    const { ended } = start(directory, port);
    const { code, err } = await ended;
    assert.equal(code, 1);
    assert.match(err, pattern);
    assert.equal(err.split('\n').filter((line) => line !== '').length, 1, err);
  };

  test('a port in use is one line', { timeout: 10000 }, async () => {
    const holder = net.createServer().listen(0, '127.0.0.1');
    await once(holder, 'listening');
    const port = holder.address().port;
    await expect_one_line(site, port, new RegExp(`^wirebox web: port ${port} is in use`));
    holder.close();
  });

  test('a missing directory is one line, its name quoted', { timeout: 10000 }, async () => {
    const missing = path.join(scratch, 'no\nsite');
    await expect_one_line(missing, 0, /^wirebox web: there is no site at ".*no\\nsite"\n$/);
    await expect_one_line(path.join(site, 'index.html'), 0, /^wirebox web: there is no site/);
  });
});
