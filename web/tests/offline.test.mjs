// The installable page: a second visit starts from the service worker's cache with the network off, and
// a new build replaces the cached one as a whole (its own cache, the old one gone, no file of the old).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openBrowser, siteDir, waitReady, waitUntil } from "./browser.mjs";

// Resolves once the page's service worker is active (its install cached every file of the build).
function workerReady(page) {
  return page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
}

function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

test("the manifest names the game and its home-screen icons", async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.name, "Vantrel");
  for (const size of ["192x192", "512x512"]) {
    const icon = manifest.icons.find((i) => i.sizes === size);
    assert.ok(icon && fs.existsSync(path.join(siteDir, icon.src)), `an icon of ${size}`);
  }
});

test("a second visit starts from the cache with the network off", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const first = await session.context.newPage();
  await first.goto(session.url);
  await waitReady(first);
  assert.equal(await workerReady(first), true);
  await first.close();

  await session.context.setOffline(true);
  const second = await session.context.newPage();
  await second.goto(session.url);
  await waitReady(second);
  const s = await waitUntil(second, "level 1 waiting for its start", (st) => st.state === "WaitingForStart");
  assert.equal(s.level_number, 1);
});

test("a new build replaces the cached one as a whole", async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-site-"));
  fs.cpSync(siteDir, root, { recursive: true });
  const session = await openBrowser(root);
  t.after(async () => {
    await session.close();
    fs.rmSync(root, { recursive: true, force: true });
  });
  const first = await session.context.newPage();
  await first.goto(session.url);
  await waitReady(first);
  await workerReady(first);
  const [oldCache] = await cacheNames(first);
  await first.close();

  // What a rebuild changes: a file of the page and, with it, the build's version in the worker.
  fs.appendFileSync(path.join(root, "page.css"), "\n/* next build */\n");
  const worker = path.join(root, "sw.js");
  fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/const VERSION = "([^"]+)"/, 'const VERSION = "$1-next"'));

  // The open page keeps the build it started with; the new worker waits with its own cache.
  const second = await session.context.newPage();
  await second.goto(session.url);
  await waitReady(second);
  await second.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    // Installing caches every file of the build: on a busy machine that can take a while.
    const deadline = Date.now() + 60000;
    while (!registration.waiting && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  });
  assert.ok(!(await second.evaluate(() => fetch("page.css").then((r) => r.text()))).includes("next build"),
            "a page of the old build is served the old build's files");
  await second.close();

  const third = await session.context.newPage();
  await third.goto(session.url);
  await waitReady(third);
  let names = [];
  // The waiting worker takes over once no page of the old build is open, then deletes the old cache.
  for (const deadline = Date.now() + 60000; Date.now() < deadline;) {
    names = await cacheNames(third);
    if (names.length === 1 && names[0] !== oldCache) break;
    await third.waitForTimeout(50);
  }
  assert.deepEqual(names, [oldCache + "-next"]);
  assert.ok((await third.evaluate(() => fetch("page.css").then((r) => r.text()))).includes("next build"));
});
