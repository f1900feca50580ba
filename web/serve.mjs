// A static file server for the page, on this machine only.
//   node web/serve.mjs DIR [PORT [PREFIX]]    (PORT 0 or none: any free port)
// PREFIX, such as /some/path/, serves the site under that path only, as a host that keeps it
// beside other things would.
//
// A file is opened first and answered from the open file, so that one removed, replaced or cut
// short while the site is rebuilt costs that request, never the server. Only files whose real
// path lies inside the site are served: a symlink out of it is not found.
//
// Text and WebAssembly go out compressed, brotli or gzip as the browser accepts, each file
// compressed once per version of it. Every answer carries an ETag, so that a browser that has a
// file already (the offline copy after the page's own visit) is told so in a few bytes.
import { constants } from 'node:fs';
import { open, readlink, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Types that compress; PNG files are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.webmanifest']);

// Chromium's longest URL (2 MiB), and room for the headers: a demo link carries its keys in the
// query, and every link the page makes must open.
const longest_request_head = 2 * 1024 * 1024 + 64 * 1024;

const missing = new Set(['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG', 'EISDIR', 'ENXIO']);

function inside(root, file) {
  return file.startsWith(root + path.sep);
}

// Where the open file really is: the kernel's own name for it, which no later rename or symlink
// can change; the path's real path where /proc is missing.
async function real_path_of(handle, file) {
  try {
    return await readlink(`/proc/self/fd/${handle.fd}`);
  } catch {
    return realpath(file);
  }
}

// The coding to send for an Accept-Encoding header: 'br', 'gzip', or null for the file as it is.
// The highest q wins, brotli on a tie; `*` stands for any coding the header does not name.
function encoding_for(accept = '') {
  const weights = new Map();
  for (const part of accept.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (name !== '') {
      weights.set(name.trim(), q ? Number(q[1]) : 1);
    }
  }
  const weight = (name) => weights.get(name) ?? weights.get('*') ?? 0;
  const best = ['br', 'gzip'].filter((name) => weight(name) > 0)
    .sort((a, b) => weight(b) - weight(a))[0];
  return best ?? null;
}

const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);

function compress(bytes, encoding, text) {
  if (encoding === 'br') {
    return brotli(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_MODE]: text ? zlib.constants.BROTLI_MODE_TEXT
                                               : zlib.constants.BROTLI_MODE_GENERIC,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    } });
  }
  return gzip(bytes, { level: zlib.constants.Z_BEST_COMPRESSION });
}

// Each version of a file is compressed once (at the best, slow settings); the versions kept are
// bounded, the least recently sent going first. Larger files go out as they are.
const largest_compressed_file = 16 << 20;
const most_kept_bytes = 64 << 20;
const kept = new Map();
let kept_bytes = 0;

function keep(key, body) {
  kept.set(key, body);
  kept_bytes += body.length;
  for (const [old, bytes] of kept) {
    if (kept_bytes <= most_kept_bytes) {
      break;
    }
    kept.delete(old);
    kept_bytes -= bytes.length;
  }
}

// Compressions under way, so that requests for the same file at once share one.
const compressing = new Map();

async function compress_file(handle, info, key, encoding, text) {
  const bytes = await handle.readFile();
  if (bytes.length !== info.size) {
    return null;
  }
  const body = await compress(bytes, encoding, text);
  keep(key, body);
  return body;
}

// The whole open file compressed, or null when it is not the size it had (being rewritten).
async function compressed_body(handle, info, tag, encoding, text) {
  const key = `${info.dev}:${tag}`;
  const body = kept.get(key);
  if (body !== undefined) {
    kept.delete(key);
    kept.set(key, body);
    return body;
  }
  if (!compressing.has(key)) {
    compressing.set(key, compress_file(handle, info, key, encoding, text)
      .finally(() => compressing.delete(key)));
  }
  return compressing.get(key);
}

// Names the version of the file and the coding it is sent in.
function entity_tag(info, encoding) {
  const version = [info.ino, info.size, Math.round(info.mtimeMs * 1000),
                   Math.round(info.ctimeMs * 1000)].map((n) => n.toString(36)).join('-');
  return `"${version}${encoding ? `-${encoding}` : ''}"`;
}

function matches(if_none_match, tag) {
  return if_none_match !== undefined &&
    if_none_match.split(',').some((t) => t.trim() === '*' || t.trim().replace(/^W\//, '') === tag);
}

function send_status(response, status) {
  if (!response.headersSent) {
    response.writeHead(status, { 'Content-Length': 0 }).end();
  } else {
    response.destroy();
  }
}

// Sends exactly `size` bytes or breaks the connection, so a file that shrinks midway can never
// leave the browser waiting for the rest.
function send_body(handle, size, response) {
  if (size === 0) {
    handle.close().catch(() => {});
    response.end();
    return;
  }
  const body = handle.createReadStream({ start: 0, end: size - 1 });
  let sent = 0;
  body.on('data', (chunk) => {
    sent += chunk.length;
  });
  body.on('error', () => response.destroy());
  body.on('end', () => (sent === size ? response.end() : response.destroy()));
  response.on('close', () => body.destroy());
  body.pipe(response, { end: false });
}

async function answer(site, prefix, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD', 'Content-Length': 0 }).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    send_status(response, 400);
    return;
  }
  if (`${name}/` === prefix) {
    response.writeHead(301, { Location: prefix, 'Content-Length': 0 }).end();
    return;
  }
  if (!name.startsWith(prefix)) {
    send_status(response, 404);
    return;
  }
  name = name.slice(prefix.length - 1);
  if (name.endsWith('/')) {
    name += 'index.html';
  }
  const file = path.join(site, path.normalize(name));
  const type = types[path.extname(file)];
  if (!inside(site, file) || type === undefined || name.includes('\0')) {
    send_status(response, 404);
    return;
  }
  let handle;
  try {
    // Non-blocking, so that a FIFO under a served name cannot hold the open forever.
    handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
    const info = await handle.stat();
    if (!info.isFile() || !inside(site, await real_path_of(handle, file))) {
      throw Object.assign(new Error('not a file of the site'), { code: 'ENOENT' });
    }
    const extension = path.extname(file);
    const varies = compressible.has(extension);
    const encoding = varies && info.size > 0 && info.size <= largest_compressed_file
      ? encoding_for(request.headers['accept-encoding']) : null;
    const tag = entity_tag(info, encoding);
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', ETag: tag,
                      ...(varies ? { Vary: 'Accept-Encoding' } : {}) };
    if (matches(request.headers['if-none-match'], tag)) {
      response.writeHead(304, headers).end();
      return;
    }
    if (encoding !== null) {
      const body = await compressed_body(handle, info, tag, encoding, extension !== '.wasm');
      if (body === null) {
        response.destroy();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Encoding': encoding,
                                'Content-Length': body.length });
      response.end(request.method === 'HEAD' ? undefined : body);
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Length': info.size });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      send_body(handle, info.size, response);
      handle = undefined;
    }
  } catch (error) {
    send_status(response, missing.has(error.code) ? 404 : error.code === 'EACCES' ? 403 : 500);
  } finally {
    handle?.close().catch(() => {});
  }
}

// Resolves once the server listens, with the site's address; rejects with a one-line reason.
export async function serve(directory, port = 0, prefix = '/') {
  if (!/^\/([^/]+\/)*$/.test(prefix) || prefix.split('/').some((part) => part === '.' || part === '..')) {
    throw new Error(`the prefix must be a path that begins and ends with /, not ${JSON.stringify(prefix)}`);
  }
  let site;
  try {
    site = await realpath(directory);
    if (!(await stat(site)).isDirectory()) {
      throw new Error();
    }
  } catch {
    throw new Error(`there is no site at ${JSON.stringify(path.resolve(directory))}`);
  }
  const server = createServer({ maxHeaderSize: longest_request_head }, (request, response) => {
    answer(site, prefix, request, response).catch(() => response.destroy());
  });
  return new Promise((resolve, reject) => {
    server.once('error', (error) => {
      reject(new Error(error.code === 'EADDRINUSE'
        ? `port ${port} is in use (set WIREBOX_PORT to another)`
        : `cannot listen on port ${port}: ${error.message}`));
    });
    server.listen(port, '127.0.0.1', () => {
      server.on('error', (error) => console.error(`wirebox web: ${error.message}`));
      resolve({ server, url: `http://127.0.0.1:${server.address().port}${prefix}` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [directory, port, prefix] = process.argv.slice(2);
  const number = Number(port ?? 0);
  if (!directory || !Number.isInteger(number) || number < 0 || number > 65535) {
    console.error('usage: node serve.mjs DIR [PORT [PREFIX]]   (PORT: 0 to 65535; PREFIX: /a/path/)');
    process.exit(2);
  }
  try {
    const { url } = await serve(directory, number, prefix);
    console.log(`The programs are at ${url} (Ctrl+C stops the server).`);
  } catch (error) {
    console.error(`wirebox web: ${error.message}`);
    process.exit(1);
  }
}
