// Keeps every file of the site after the first visit, so that the page and all the programs work
// without the network. Each build is a version of its own; a new one replaces the old, and the
// page asks it to take over only while nothing runs (offline.js).
const version = '@VERSION@';
const files = @FILES@;
// Sites under other paths of the same host keep caches of their own.
const prefix = `wirebox ${self.registration.scope} `;
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll(files.map((file) => new Request(file, { cache: 'reload' })));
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

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // A demo link's query belongs to the page, not to the file.
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return kept ?? fetch(request);
  })());
});
