// The page's service worker: every file of one build is kept in a cache named after that build, so a
// second visit starts without the network. A new build installs its own cache beside the old one and
// takes over once no page of the old build is open, then deletes the old cache: a page is always served
// by one worker from one cache, never a mix of two builds. The build writes VERSION and FILES.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "vantrel-" + VERSION;

self.addEventListener("install", (event) => {
  // The page has just downloaded these: the server's revalidation answers "not modified" for each, so
  // nothing is downloaded twice, and a changed file is fetched anew.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith("vantrel-") && name !== CACHE)
                     .map((name) => caches.delete(name)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // A language's font and catalogue are not in the list the worker installs: kept once its language
  // fetched them. The level editor's files likewise, once a designer opened it.
  const path = new URL(request.url).pathname;
  const name = path.slice(path.lastIndexOf("/") + 1);
  const keep = path.includes("/fonts/lang-") || path.includes("/locale/") || path.includes("/editor-locale/") ||
    name.startsWith("editor") || name === "levels.js" || name === "levels.wasm";
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
      if (keep && response.ok) cache.put(request, response.clone());
      return response;
    }))));
});
