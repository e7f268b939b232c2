// Progress in the browser's storage when it misbehaves: full when the page loads, switched off (a
// getter that throws), holding garbage, and both at once. Nothing the player earned is lost, and when
// progress cannot be kept the page says so once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openBrowser, Touch, waitReady, waitUntil } from "./browser.mjs";

const CENTRE = [0.5, 0.5];
const RIGHT = [[0.33, 0.55], [0.67, 0.55]];
const SAVE_AT_LEVEL_2 = JSON.stringify({ save: JSON.stringify({ _level: 1, _allLevelsCleared: false }) });

async function startPage(session, prepare) {
  const context = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  // Storage is prepared from a page of the same origin before the game loads.
  await page.goto(session.url + "page.css");
  if (prepare) await page.evaluate(prepare.fn, prepare.arg);
  return { context, page };
}

async function openGame(page) {
  await page.goto(session_url(page));
  await waitReady(page);
  return waitUntil(page, "a level waiting for its start", (st) => st.state === "WaitingForStart");
}
function session_url(page) {
  return new URL("/", page.url()).toString();
}

async function winLevel1(page) {
  const touch = await Touch.on(page);
  await touch.tap(...CENTRE);
  await waitUntil(page, "level 1 playing", (st) => st.state === "Playing");
  await touch.swipe(...RIGHT);
  return waitUntil(page, "the win", (st) => st.result === "win");
}

const storeKey = () => Object.keys(localStorage).find((k) => k.endsWith("/prefs.json"));

// Fills the origin's storage to the last byte; returns how much went in.
function fillStorage() {
  let n = 0, size = 1 << 20, total = 0;
  while (size >= 1) {
    try {
      localStorage.setItem("filler-" + n++, "x".repeat(size));
      total += size;
    } catch (e) {
      size = Math.floor(size / 2);
    }
  }
  return total;
}

test("progress survives a browser storage that misbehaves", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  let key = null;

  await t.test("a reload on the win panel starts the next level", async () => {
    const { context, page } = await startPage(session);
    await openGame(page);
    await winLevel1(page);
    key = await page.evaluate(storeKey);
    assert.ok(key, "the win is in storage at once");
    await page.reload();
    await waitReady(page);
    const s = await waitUntil(page, "the next level", (st) => st.state === "WaitingForStart");
    assert.equal(s.level_number, 2);
    await context.close();
  });

  await t.test("storage full at load: the stored level is still played", async () => {
    const { context, page } = await startPage(session, {
      fn: ([k, v, fill]) => {
        localStorage.setItem(k, v);
        return new Function("return (" + fill + ")()")();
      },
      arg: [key, SAVE_AT_LEVEL_2, fillStorage.toString()],
    });
    const s = await openGame(page);
    assert.equal(s.level_number, 2, "a full storage still reads");
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), key), SAVE_AT_LEVEL_2);
    await context.close();
  });

  await t.test("storage full: a save that cannot be written is said once, on screen and in the log", async () => {
    const { context, page } = await startPage(session, {
      fn: (fill) => new Function("return (" + fill + ")()")(),
      arg: fillStorage.toString(),
    });
    await openGame(page);
    await winLevel1(page);
    await page.waitForSelector("#notice:not([hidden])");
    assert.match(await page.textContent("#notice"), /Progress could not be saved/);
    const logs = await page.evaluate(() => window.vantrel.logs);
    assert.equal(logs.filter((l) => /Could not write preferences/.test(l)).length, 1);
    await context.close();
  });

  await t.test("storage switched off: the game plays in memory and says so once, on screen and in the log", async () => {
    const { context, page } = await startPage(session);
    await page.addInitScript(() => {
      Object.defineProperty(window, "localStorage", { configurable: true, get() { throw new DOMException("denied", "SecurityError"); } });
    });
    const s = await openGame(page);
    assert.equal(s.level_number, 1);
    await page.waitForSelector("#notice:not([hidden])");
    assert.match(await page.textContent("#notice"), /progress will not be kept/);
    const logs = await page.evaluate(() => window.vantrel.logs);
    assert.equal(logs.filter((l) => /progress will not be kept/.test(l)).length, 1);
    await winLevel1(page);
    await context.close();
  });

  await t.test("garbage in storage: kept aside, and the game starts at level 1", async () => {
    const { context, page } = await startPage(session, { fn: (k) => localStorage.setItem(k, "garbage{"), arg: key });
    const s = await openGame(page);
    assert.equal(s.level_number, 1);
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes("prefs.json.damaged-")).map((k) => localStorage.getItem(k)));
    assert.deepEqual(kept, ["garbage{"]);
    await winLevel1(page);
    const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key));
    assert.equal(JSON.parse(stored.save)._level, 1);
    await context.close();
  });

  await t.test("garbage in a full storage: with no room for a copy the original stays untouched", async () => {
    const { context, page } = await startPage(session, {
      fn: ([k, fill]) => {
        localStorage.setItem(k, "garbage{");
        return new Function("return (" + fill + ")()")();
      },
      arg: [key, fillStorage.toString()],
    });
    const s = await openGame(page);
    assert.equal(s.level_number, 1);
    await page.waitForSelector("#notice:not([hidden])");
    await winLevel1(page);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), key), "garbage{", "the only copy is kept");
    await context.close();
  });
});
