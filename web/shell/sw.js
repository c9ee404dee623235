// sw.js: the page's offline copy. scripts/build-web writes VERSION (a hash of every file of
// the build), CORE (the files every start needs) and PICTURES (the picture packages of the
// three scales), each file with its SRI hash; so each build is a new worker with a cache of
// its own.
// - install: the CORE files into the cache "dravolin-VERSION", and the picture packages that
//   the previous build's cache held (the scales this browser's screens use). Each file comes
//   from the HTTP cache where that holds this build's bytes (on a first visit the page has
//   just fetched them: nothing is downloaded twice), else from the network; the hash decides.
// - the page names the picture packages it loaded ("keep"), which join the cache the same
//   way, and a file of this build fetched through the worker joins it once its hash matches;
// - activate: the caches of other builds go;
// - fetch: the page's files from this build's cache, anything else from the network.
// A new worker waits until a page starts and asks it to take over (app.js, which then
// reloads), so a page never runs on a mix of two builds.
'use strict';
const VERSION = '@VERSION@';
const CORE = @CORE@;
const PICTURES = @PICTURES@;
const CACHE = 'dravolin-' + VERSION;
const INTEGRITY = new Map(CORE.concat(PICTURES));
const SCOPE = new URL(self.registration.scope).pathname;

// The build's name of a request's file ("" is the page itself), or null.
function fileOf(url) {
  if (url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE)) return null;
  const name = url.pathname.slice(SCOPE.length) || 'index.html';
  return INTEGRITY.has(name) ? name : null;
}

async function keep(cache, name) {
  if (await cache.match(name)) return;
  const integrity = INTEGRITY.get(name);
  const url = name === 'index.html' ? './' : name;   // the address the page was opened by
  let response;
  try {
    // A copy in the HTTP cache of other bytes (an older build's) fails the hash check.
    response = await fetch(new Request(url, { cache: 'force-cache', integrity }));
  } catch (e) {
    response = await fetch(new Request(url, { cache: 'reload', integrity }));
  }
  if (!response.ok) throw new Error('offline copy: ' + name + ' answered ' + response.status);
  await cache.put(name, response);
}

const keepAll = (names) => caches.open(CACHE).then((cache) => Promise.all(names.map((n) => keep(cache, n))));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = CORE.map((f) => f[0]);
    for (const key of await caches.keys()) {
      if (!key.startsWith('dravolin-') || key === CACHE) continue;
      const old = await caches.open(key);
      for (const [name] of PICTURES) if (await old.match(name) && !names.includes(name)) names.push(name);
    }
    await keepAll(names);
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dravolin-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  const data = event.data || {};
  // The worker is kept alive until it has taken over (a stopped worker would not).
  if (data.type === 'activate') event.waitUntil(self.skipWaiting());
  if (data.type === 'keep' && Array.isArray(data.files)) {
    event.waitUntil(keepAll(data.files.filter((n) => INTEGRITY.has(n)))
      .catch((e) => console.log('page: the offline copy lacks a package (' + e.message + ')')));
  }
});

// The bytes' SRI hash, to take a response into the cache only when it is this build's.
async function sri(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return 'sha256-' + btoa(String.fromCharCode(...new Uint8Array(digest)));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page itself is asked for as "./" or "index.html"; its query is ignored.
    const hit = (await cache.match(request, { ignoreSearch: true })) ||
      (request.mode === 'navigate' ? await cache.match('index.html') : undefined);
    if (hit) return hit;
    const response = await fetch(request);
    const name = fileOf(url);
    if (name && response.ok && response.status === 200) {
      const copy = response.clone();
      event.waitUntil(sri(copy.clone()).then((hash) => (hash === INTEGRITY.get(name) ? cache.put(name, copy) : null))
        .catch(() => {}));
    }
    return response;
  })());
});
