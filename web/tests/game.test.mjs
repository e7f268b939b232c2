// The game in a real browser, played by touch from the first page load to a restart on level 2.
// The steps build on each other (one page, one stored progress), so they run in order in one test.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frames, openBrowser, screenshot, state, Touch, waitReady, waitUntil } from "./browser.mjs";

// Middle of the canvas, and swipes across a third of its width (well past any swipe threshold).
const CENTRE = [0.5, 0.5];
const RIGHT = [[0.33, 0.55], [0.67, 0.55]];

test("a phone-sized page plays level 1 and 2 by touch and keeps progress across a reload", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const touch = await Touch.on(page);

  await t.test("the page loads and the first level shows its swipe-right hint", async () => {
    await page.goto(session.url);
    await waitReady(page);
    const s = await waitUntil(page, "level 1 waiting for its start", (st) => st.state === "WaitingForStart");
    await frames(page, 30);
    await screenshot(page, "01-loaded");
    assert.equal(s.level_number, 1);
    assert.equal(s.hint, "swipe-right");
    assert.equal(s.alive, 2);
    const canvas = await touch.canvasBox();
    assert.ok(canvas.height > canvas.width, `portrait canvas, got ${canvas.width}x${canvas.height}`);
    assert.deepEqual(errors, []);
  });

  await t.test("a tap starts level 1 and a real swipe to the right wins it", async () => {
    await touch.tap(...CENTRE);
    let s = await waitUntil(page, "level 1 playing", (st) => st.state === "Playing");
    assert.equal(s.hint, "swipe-right", "the hint stays until the first move");
    await waitUntil(page, "sound after the first touch", (st) => st.audio === "running", 5000);
    await screenshot(page, "02-started");
    await touch.swipe(...RIGHT);
    s = await waitUntil(page, "the win", (st) => st.result === "win");
    assert.ok(s.alive <= 1, `a win leaves at most one breakable block, got ${s.alive}`);
    assert.equal(s.swipes, 1);
    await waitUntil(page, "the win panel", (st) => st.buttons.some((b) => b.name === "ContinueButton"));
    await screenshot(page, "03-won");
  });

  await t.test("continue loads level 2", async () => {
    await touch.tapButton("ContinueButton", "WinPanel");
    const s = await waitUntil(page, "level 2 waiting for its start",
      (st) => st.level_number === 2 && st.state === "WaitingForStart");
    assert.equal(s.hint, "tap-to-start");
    assert.equal(s.alive, 5);
    await frames(page, 30); // let the fade-in of the level finish for the picture
    await screenshot(page, "04-level2");
  });

  await t.test("a hidden tab pauses the game and a visible one resumes it", async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    assert.equal((await state(page)).paused, true);
    await setHidden(false);
    assert.equal((await state(page)).paused, false);
  });

  await t.test("a reload comes back on level 2", async () => {
    await page.reload();
    await waitReady(page);
    const s = await waitUntil(page, "a level waiting for its start", (st) => st.state === "WaitingForStart");
    assert.equal(s.level_number, 2);
    await frames(page, 30);
    await screenshot(page, "05-reloaded");
  });

  await t.test("a swipe off the field loses level 2", async () => {
    await touch.tap(...CENTRE);
    await waitUntil(page, "level 2 playing", (st) => st.state === "Playing" && st.hint === null);
    await touch.swipe(...RIGHT);
    const s = await waitUntil(page, "the loss", (st) => st.result === "lose");
    assert.equal(s.level_number, 2);
    await waitUntil(page, "the lose panel",
      (st) => st.buttons.some((b) => b.name === "RestartButton" && b.panel === "LosePanel"));
    await screenshot(page, "06-lost");
  });

  await t.test("restart reloads level 2", async () => {
    await touch.tapButton("RestartButton", "LosePanel");
    const s = await waitUntil(page, "level 2 again",
      (st) => st.level_number === 2 && st.state === "WaitingForStart" && st.result === "playing");
    assert.equal(s.alive, 5, "every block of level 2 is back");
    assert.equal(s.hint, "tap-to-start");
    await frames(page, 30);
    await screenshot(page, "07-restarted");
    assert.deepEqual(errors, []);
    const final = await state(page);
    assert.equal(final.paused, false);
  });
});

test("a desktop page plays level 1 with the mouse", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(session.url);
  await waitReady(page);
  await waitUntil(page, "level 1 waiting for its start", (st) => st.state === "WaitingForStart" && st.level_number === 1);
  const box = await page.locator("#canvas").boundingBox();
  assert.ok(Math.abs(box.width / box.height - 9 / 16) < 0.01, `a 9:16 column, got ${box.width}x${box.height}`);
  const at = (fx, fy) => [box.x + fx * box.width, box.y + fy * box.height];
  await page.mouse.click(...at(...CENTRE));
  // The tap starts the level; the character lands before it takes a swipe.
  await waitUntil(page, "level 1 playing, the character ready", (st) => st.state === "Playing" && st.ready);
  const [from, to] = [at(...RIGHT[0]), at(...RIGHT[1])];
  await page.mouse.move(...from);
  await page.mouse.down();
  for (let i = 1; i <= 6; ++i) {
    await frames(page, 1);
    await page.mouse.move(from[0] + ((to[0] - from[0]) * i) / 6, from[1]);
  }
  await frames(page, 1);
  await page.mouse.up();
  await waitUntil(page, "the win", (st) => st.result === "win");
  await screenshot(page, "08-desktop-won");
});

test("a browser without WebGL 2 gets a clear message instead of the game", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  await page.addInitScript(() => {
    delete window.WebGL2RenderingContext;
  });
  const requested = [];
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(session.url);
  await page.waitForSelector("#error:not([hidden])");
  assert.match(await page.textContent("#error-text"), /WebGL 2/);
  assert.equal(await page.isVisible("#loading"), false);
  assert.ok(!requested.includes("/vantrel.wasm"), "the game is not downloaded");
  await screenshot(page, "09-no-webgl2");
});

test("a device that knows WebGL 2 but cannot make a context is told so by the game", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  await page.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : original.call(this, kind, ...rest);
    };
  });
  await page.goto(session.url);
  await page.waitForSelector("#error:not([hidden])", { timeout: 30000 });
  assert.match(await page.textContent("#error-text"), /WebGL 2/);
});
