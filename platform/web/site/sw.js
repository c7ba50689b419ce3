// The service worker: keeps every file of the site, so that the game starts and plays without a
// connection after the first visit. make_site.mjs fills in the build's version and its files.
//
// Everything is answered from what this worker kept, without waiting for the network: the page
// and the files it names belong to one build, and a slow or absent connection costs nothing.
// The browser looks for a new sw.js on every visit; a new build's worker keeps the new files,
// takes over and drops the old ones, so the visit after a new build was served plays it. Only
// this cache is dropped, never the player's saves (those are in IndexedDB, which this worker
// does not touch).
"use strict";

const VERSION = "@VERSION@";
const FILES = "@FILES@";
const CACHE = "tarnwick-site-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
                      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith("tarnwick-site-") && name !== CACHE)
           .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

// A page is the kept index.html whatever its query (?scripts); other files by their address.
async function keptOrNetwork(request) {
  const kept = request.mode === "navigate"
      ? await caches.match("index.html", {cacheName: CACHE})
      : await caches.match(request, {cacheName: CACHE, ignoreSearch: true});
  return kept || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(keptOrNetwork(request));
});
