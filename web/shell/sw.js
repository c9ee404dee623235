// sw.js: the page's offline copy. scripts/build-web writes VERSION (a hash of every file
// of the build) and FILES; so each build is a new worker with a cache of its own.
// - install: every file of this build into the cache "dravolin-VERSION" (bypassing the
//   HTTP cache, so the files are this build's);
// - activate: the caches of other builds go;
// - fetch: the page's files from this build's cache, anything else from the network.
// A new worker waits until a page starts and asks it to take over (app.js, which then
// reloads), so a page never runs on a mix of two builds.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'dravolin-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dravolin-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  // The worker is kept alive until it has taken over (a stopped worker would not).
  if (event.data && event.data.type === 'activate') event.waitUntil(self.skipWaiting());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    // The page itself is asked for as "./" or "index.html"; its query is ignored.
    cache.match(request, { ignoreSearch: true }).then((hit) => hit ||
      (request.mode === 'navigate' ? cache.match('index.html') : undefined)).then((hit) => hit || fetch(request))));
});
