// The service worker: keeps every file of the site, so that the game starts and plays without a
// connection after the first visit. make_site.mjs fills in the build's version and its files.
//
// The page itself is asked of the network first, so that a new build is seen at once (its files
// have new names); without a connection the kept one answers. The game's files never change
// under their names, so the kept ones answer first. A new build installs a new worker, which
// keeps the new files and drops the old ones: only this cache, never the player's saves (those
// are in IndexedDB, which this worker does not touch).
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

async function pageFromNetworkOrKept(request) {
  try {
    return await fetch(request);
  } catch (offline) {
    const kept = await caches.match("index.html", {cacheName: CACHE});
    if (kept) return kept;
    throw offline;
  }
}

async function keptOrNetwork(request) {
  return (await caches.match(request, {cacheName: CACHE, ignoreSearch: true})) || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? pageFromNetworkOrKept(request)
                                                : keptOrNetwork(request));
});
