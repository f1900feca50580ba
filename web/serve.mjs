// A static file server for the page, on this machine only.
//   node web/serve.mjs DIR [PORT [PREFIX]]    (PORT 0 or none: any free port)
// PREFIX, such as /some/path/, serves the site under that path only, as a host that keeps it
// beside other things would.
//
// A file is opened first and answered from the open file, so that one removed, replaced or cut
// short while the site is rebuilt costs that request, never the server. Only files whose real
// path lies inside the site are served: a symlink out of it is not found.
import { constants } from 'node:fs';
import { open, readlink, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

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
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': info.size,
                              'Cache-Control': 'no-cache' });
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
  const server = createServer((request, response) => {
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
