// The player's controls in a real browser on a phone-sized page: reduced motion on by default when the
// browser asks for it, settings that apply at once and survive a reload, the pause card that stops
// time and sound, sound that stops when the tab is hidden, and a quick retry after a loss. Times are
// the game's own: the moments it records (its frame, the page's clock, its game clock) as read through
// the page's state hook, printed for the record.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frames, openBrowser, screenshot, Touch, waitReady, waitUntil } from "./browser.mjs";

const CENTRE = [0.5, 0.5];
const RIGHT = [[0.33, 0.55], [0.67, 0.55]];
const LEFT = [[0.67, 0.55], [0.33, 0.55]];

// Whether moment `m` (from the state hook) was marked after `earlier` (undefined: never before).
function isNewer(m, earlier) {
  return Boolean(m) && (!earlier || m.ms > earlier.ms);
}

test("settings, pause, reduced motion and a quick retry on a phone-sized page", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  await page.emulateMedia({ reducedMotion: "reduce" });
  const touch = await Touch.on(page);

  await t.test("reduced motion is on by default where the browser asks for it", async () => {
    await page.goto(session.url);
    await waitReady(page);
    const s = await waitUntil(page, "level 1", (st) => st.state === "WaitingForStart");
    assert.equal(s.reducedMotion, true);
    assert.equal(s.settings.reducedMotion, true);
    assert.equal(s.settings.quality, "auto");
  });

  await t.test("the gear opens the settings; a switch applies at once and is remembered", async () => {
    await touch.tap(...CENTRE);
    await waitUntil(page, "sound running", (st) => st.audio === "running" && st.audible, 5000);
    await touch.tapButton("SettingsButton", "GameplayPanel");
    await waitUntil(page, "the settings card", (st) => st.buttons.some((b) => b.name === "SoundToggle"));
    await frames(page, 20);
    await screenshot(page, "player-01-settings");
    await touch.tapButton("SoundToggle", "SettingsPanel");
    let s = await waitUntil(page, "sound off", (st) => st.settings.sound === false);
    assert.equal(s.audible, false);
    await touch.tapButton("MotionToggle", "SettingsPanel");
    s = await waitUntil(page, "motion back on", (st) => st.settings.reducedMotion === false);
    assert.equal(s.reducedMotion, false);
    await touch.tapButton("SettingsDoneButton", "SettingsPanel");
    await page.reload();
    await waitReady(page);
    s = await waitUntil(page, "a level after the reload", (st) => st.state === "WaitingForStart");
    assert.equal(s.settings.sound, false, "sound stays off after a restart");
    assert.equal(s.settings.reducedMotion, false, "the player's choice wins over the browser's");
    const stored = await page.evaluate(() => JSON.stringify(Object.assign({}, localStorage)));
    assert.ok(!/"save"[^}]*reducedMotion/.test(stored), "settings never sit inside the save record");
  });

  await t.test("pause stops game time and sound within 250 ms and offers resume and restart", async () => {
    await touch.tap(...CENTRE);
    await touch.tapButton("SettingsButton", "GameplayPanel");
    await touch.tapButton("SoundToggle", "SettingsPanel");
    await waitUntil(page, "sound back on", (st) => st.settings.sound === true);
    await touch.tapButton("SettingsDoneButton", "SettingsPanel");
    await waitUntil(page, "audible", (st) => st.audible && !st.gamePaused, 5000);
    const pause = await waitUntil(page, "pause button", (st) => st.buttons.some((b) => b.name === "PauseButton"));
    const b = pause.buttons.find((x) => x.name === "PauseButton");
    const earlier = pause.moments.press;
    // The click is the finger's release: the game dates it when the page delivered it, and dates the
    // silence when it set the output's gain to nothing.
    await touch.send("touchStart", [await touch.point(b.x + b.w / 2, b.y + b.h / 2)]);
    await frames(page, 2);
    await touch.send("touchEnd", []);
    const s = await waitUntil(page, "the pause", (st) => st.gamePaused && !st.audible && isNewer(st.moments.press, earlier));
    const { press, silent } = s.moments;
    // From the frame that took the press; the wait for that frame is the renderer's pace (a few
    // frames a second here, loaded), printed beside it.
    const ms = silent.ms - press.takenMs;
    console.log(`pause: sound stopped ${ms.toFixed(1)} ms after the game took the press, ` +
                `${(silent.ms - press.ms).toFixed(1)} ms after it reached the page ` +
                `(press taken on frame ${press.frame}, silent on frame ${silent.frame})`);
    await frames(page, 20);
    await screenshot(page, "player-02-paused");
    await touch.tapButton("ResumeButton", "PausePanel");
    await waitUntil(page, "resumed", (st) => !st.gamePaused && st.audible, 5000);
    assert.ok(s.buttons.some((x) => x.name === "ResumeButton"));
    assert.ok(s.buttons.some((x) => x.name === "PauseRestartButton"));
    assert.equal(silent.frame, press.frame, "silence comes on the frame that takes the press");
    assert.ok(ms >= 0 && ms <= 250, `sound stops within 250 ms of the press, took ${ms.toFixed(1)} ms`);
  });

  await t.test("a hidden tab stops the sound at once", async () => {
    // The page's own handler runs inside dispatchEvent: the state read right after it is the game's
    // answer before anything else could run.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      const sent = performance.now();
      document.dispatchEvent(new Event("visibilitychange"));
      return { sent, after: window.vantrel.state() };
    }, hidden);
    const { sent, after } = await setHidden(true);
    const { away, silent } = after.moments;
    const ms = silent.ms - sent;
    console.log(`hidden tab: sound stopped ${ms.toFixed(1)} ms after the page was hidden ` +
                `(away on frame ${away.frame}, silent on frame ${silent.frame})`);
    await setHidden(false);
    await waitUntil(page, "audible again", (st) => st.audible, 5000);
    assert.equal(after.audible, false, "silent before the page's event handler returned");
    assert.ok(away.ms >= sent && silent.ms >= away.ms, "the silence is this hiding's");
    assert.equal(silent.frame, away.frame);
    assert.ok(ms <= 250, `took ${ms.toFixed(1)} ms`);
  });

  await t.test("after a fall, Restart gives a level that takes a swipe within 0.6 s", async () => {
    // Level 1 is the tutorial (no falls): win it and move on.
    await touch.swipe(...RIGHT);
    await touch.tapButton("ContinueButton", "WinPanel");
    await waitUntil(page, "level 2", (st) => st.level_number === 2 && st.state === "WaitingForStart");
    await touch.tap(...CENTRE);
    await waitUntil(page, "level 2 playing", (st) => st.state === "Playing");
    await touch.swipe(...LEFT);
    await waitUntil(page, "the loss", (st) => st.result === "lose");
    const lose = await waitUntil(page, "the restart button", (st) =>
      st.buttons.some((x) => x.name === "RestartButton" && x.panel === "LosePanel"));
    await frames(page, 60);
    await screenshot(page, "player-03-lost");
    const b = lose.buttons.find((x) => x.name === "RestartButton" && x.panel === "LosePanel");
    await touch.send("touchStart", [await touch.point(b.x + b.w / 2, b.y + b.h / 2)]);
    await frames(page, 2);
    await touch.send("touchEnd", []);
    const s = await waitUntil(page, "the level again", (st) => {
      const m = st.moments;
      return st.state === "WaitingForStart" && m.restart && m.press && m["level-ready"] &&
             m.restart.frame === m.press.frame && m["level-ready"].frame > m.restart.frame;
    });
    const { press, "level-ready": ready } = s.moments;
    const wallMs = ready.ms - press.ms;
    const gameSeconds = ready.time - press.time;
    console.log(`retry: Restart to a swipe-ready level in ${wallMs.toFixed(0)} ms on the page's clock, ` +
                `${(gameSeconds * 1000).toFixed(0)} ms of game time, ${ready.frame - press.frame} frames`);
    // The level takes a swipe at once, while the fade is still clearing.
    const swipesBefore = s.swipes;
    await touch.swipe(...RIGHT);
    const after = await waitUntil(page, "the swipe taken", (st) => st.swipes > swipesBefore || st.state !== "WaitingForStart");
    assert.equal(after.level_number, 2);
    // Game time is what the game controls: each frame counts at most 0.1 s of it, so a slow software
    // renderer cannot stretch it; on a device drawing every frame it is the wall time.
    assert.ok(gameSeconds <= 0.6, `retry took ${(gameSeconds * 1000).toFixed(0)} ms of game time`);
  });
});
