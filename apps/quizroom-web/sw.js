// The site kept for playing offline. Every file is asked of the network
// first, so a changed site is what plays when there is one; what came last
// is kept, and played from when there is none. All the site's files are
// kept at once on the first visit, so offline play needs no second one.
'use strict';

const CACHE = 'mentaliza';
const SITE = [
  './', 'index.html', 'page.js', 'quizroom.js', 'quizroom.wasm.gz',
  'quizroom-data.gz',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SITE))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Kept by the address without its query: ?mute plays the same page.
  const address = new URL(request.url);
  address.search = '';
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      // Past the browser's own cache too, so that a change is seen at once.
      const response = await fetch(request.url, { cache: 'no-cache' });
      if (response.ok) await cache.put(address.href, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(address.href);
      if (kept) return kept;
      throw error;
    }
  })());
});
