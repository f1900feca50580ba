// Keeps every file of the site, so that the page and all the programs work without the network.
// A first visit downloads only the page and the program started: the rest is fetched once a
// program has started and the page is idle, when the page asks for it (offline.js). Each build
// is a version of its own; a new one keeps what it shares with the old copy, fetches what
// changed of it, and replaces it; the page asks it to take over only while nothing runs.
const version = '@VERSION@';
// Every file, with the version of its contents (the start of its SHA-256).
const files = @FILES@;
// Sites under other paths of the same host keep copies of their own.
const prefix = `wirebox ${self.registration.scope} `;
const cacheName = prefix + version;
// Where a copy keeps the versions of the files it holds; no file of the site has this name.
const versionsKey = 'wirebox-versions.json';

// The addresses this copy holds: those it had when the worker started, once read, and those
// it kept since. A request for any other goes to the network without passing through the
// worker, which would add a hop to each file of a first visit.
let listed = null;
const added = new Set();

async function keep(cache, file, response) {
  await cache.put(file, response);
  added.add(new URL(file, self.location).href);
}

function holds(address) {
  return listed === null ? null : listed.has(address) || added.has(address);
}

caches.open(cacheName).then((cache) => cache.keys()).then((requests) => {
  listed = new Set(requests.map((request) => request.url));
}).catch(() => {});

async function isVersion(response, wanted) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  const hex = [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0'));
  return hex.join('').startsWith(wanted);
}

// Fetches `file` into `cache` when the server has this build's version of it; a server that has
// moved on to another build leaves it to that build's worker. Revalidated, so a file the browser
// has just loaded costs a few bytes.
async function fetchInto(cache, file) {
  const response = await fetch(new Request(file, { cache: 'no-cache' }));
  if (response.ok && await isVersion(response, files[file])) {
    await keep(cache, file, response);
  }
}

async function earlierCopies() {
  const copies = [];
  for (const name of await caches.keys()) {
    if (name.startsWith(prefix) && name !== cacheName) {
      const cache = await caches.open(name);
      const listed = await cache.match(versionsKey);
      copies.push({ cache, versions: listed ? await listed.json() : {} });
    }
  }
  return copies;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await keep(cache, versionsKey, new Response(JSON.stringify(files)));
    const copies = await earlierCopies();
    for (const file of Object.keys(files)) {
      const had = copies.find((copy) => copy.versions[file] !== undefined);
      const same = copies.find((copy) => copy.versions[file] === files[file]);
      const kept = same && await same.cache.match(file);
      if (kept) {
        await keep(cache, file, kept);
      } else if (had && await had.cache.match(file)) {
        await fetchInto(cache, file);
      }
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

// The rest of the site, one file after another, so that a running program keeps the network.
async function keepEverything() {
  const cache = await caches.open(cacheName);
  for (const file of Object.keys(files)) {
    if (!(await cache.match(file))) {
      await fetchInto(cache, file).catch(() => {});
    }
  }
  const missing = [];
  for (const file of Object.keys(files)) {
    if (!(await cache.match(file))) {
      missing.push(file);
    }
  }
  return missing;
}

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    self.skipWaiting();
  } else if (event.data === 'keep-everything') {
    event.waitUntil(keepEverything().then((missing) => {
      event.source?.postMessage({ kept: missing.length === 0, missing });
    }));
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || (request.mode !== 'navigate' && holds(request.url) === false)) {
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // A demo link's query belongs to the page, not to the file.
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return kept ?? fetch(request);
  })());
});
