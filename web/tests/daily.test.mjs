// The day's level, the hint and the stars in a real browser on a phone-sized page: the page makes
// the same level text for a date as the native level tool (byte for byte), the hint button shows the
// solver's first move, and today's level is played by touch to its win card with the streak.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { frames, openBrowser, repoRoot, screenshot, waitReady, waitUntil, Touch } from "./browser.mjs";

// The native tool of a native build (scripts/setup dev), or the one VANTREL_NATIVE_LEVELS names.
const nativeTool = process.env.VANTREL_NATIVE_LEVELS || path.join(repoRoot, "build", "dev", "tools", "vantrel-levels");
const assets = path.join(repoRoot, "assets");

function native(...args) {
  const r = spawnSync(nativeTool, args[0] === "solve" ? args : [...args, "--assets", assets], { encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

const daily = (page, date) =>
  page.evaluate((d) => JSON.parse(window.Module.ccall("vantrel_daily", "string", ["string"], [d])), date);

const SWIPES = {
  R: [[0.33, 0.55], [0.67, 0.55]],
  L: [[0.67, 0.55], [0.33, 0.55]],
  U: [[0.5, 0.65], [0.5, 0.45]],
  D: [[0.5, 0.45], [0.5, 0.65]],
};

test("the day's level, a hint and the stars on a phone-sized page", { skip: !fs.existsSync(nativeTool) && "no native vantrel-levels" }, async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const touch = await Touch.on(page);
  await page.goto(session.url);
  await waitReady(page);
  await waitUntil(page, "level 1 waiting for its start", (st) => st.state === "WaitingForStart");

  await t.test("the page makes every day's level exactly as the native tool does", async () => {
    const start = new Date(Date.UTC(2027, 0, 4));
    const dates = [];
    for (let i = 0; i < 14; ++i) dates.push(new Date(start.getTime() + i * 86400000).toISOString().slice(0, 10));
    dates.push("2028-02-29");
    for (const date of dates) {
      const made = await daily(page, date);
      assert.ok(made.text.startsWith(`name: daily-${date}\n`), made.text);
      assert.equal(made.text, native("daily", "--date", date), `the level of ${date}`);
    }
    assert.deepEqual(await daily(page, "2027-02-30"), { error: "not a date" });
  });

  await t.test("the hint button shows the first move of the shortest win", async () => {
    await touch.tapButton("HintButton");
    const s = await waitUntil(page, "a hint", (st) => st.hintMove !== null);
    assert.equal(s.hintMove, "R");
    await frames(page, 10);
    await screenshot(page, "daily-01-hint-arrow");
  });

  await t.test("today's level plays by touch to its win card with the streak", async () => {
    const today = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    });
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-daily-")), `daily-${today}.level`);
    fs.writeFileSync(file, (await daily(page, today)).text);
    const moves = native("solve", file).trim().split(/\s+/);
    fs.rmSync(path.dirname(file), { recursive: true });
    await touch.tapButton("MapButton");
    await frames(page, 10);
    await screenshot(page, "daily-02-map");
    await touch.tapButton("DailyButton");
    await waitUntil(page, "the day's level", (st) => st.state === "WaitingForStart" && st.moves === 0, 10000);
    await frames(page, 40);
    await screenshot(page, "daily-03-level");
    await touch.tap(0.5, 0.5);
    for (const m of moves) {
      await touch.swipe(...SWIPES[m]);
      await waitUntil(page, `the move ${m}`, (st) => st.result === "win" || st.state === "Playing");
      await frames(page, 30);
    }
    const s = await waitUntil(page, "the win", (st) => st.result === "win", 10000);
    assert.equal(s.stars, 3);
    await waitUntil(page, "the win card", (st) => st.buttons.some((b) => b.name === "ContinueButton"));
    await frames(page, 60);
    await screenshot(page, "daily-04-win-card");
    assert.deepEqual(errors, []);
  });
});
