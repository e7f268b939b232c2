// The level editor in a real browser: a level drawn with the mouse, a finger and the keyboard, judged
// live, saved and compared with the text the level tool checks, kept across a reload, and played in
// the game by the solution's swipes. The steps build on each other (one page, one draft), in order.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { dragSquares as drag, frames, openBrowser, repoRoot, screenshot, Touch, waitReady, waitUntil } from "./browser.mjs";

// The same files `vantrel-levels check` reads in the native suite.
const FIXTURES = path.join(repoRoot, "tests", "levels", "editor", "drawn", "levels");
const DRAWN = fs.readFileSync(path.join(FIXTURES, "drawn-by-test.level"), "utf8");
const KEPT_NOTES = fs.readFileSync(path.join(FIXTURES, "kept-notes.level"), "utf8");
// kept-notes.level as it was before the editor added its block at the start of the near row.
const KEPT_NOTES_BEFORE = KEPT_NOTES.replace("\n1 1 1 .\n", "\n. 1 1 .\n");

let DRAWN_STEPS = []; // the editor's solution of the drawn level, step by step

// Swipes across the game's canvas, as fractions of its size.
const SWIPES = {
  R: [[0.33, 0.55], [0.67, 0.55]],
  L: [[0.67, 0.55], [0.33, 0.55]],
  U: [[0.5, 0.66], [0.5, 0.42]],
  D: [[0.5, 0.42], [0.5, 0.66]],
};

function editor(page) {
  return {
    verdict: () => page.evaluate(() => window.vantrelEditor.verdict),
    text: () => page.evaluate(() => window.vantrelEditor.text()),
    doc: () => page.evaluate(() => window.vantrelEditor.doc()),
    square: (col, row) => page.evaluate(([c, r]) => window.vantrelEditor.squareBox(c, r), [col, row]),
    // The next verdict after `count` others, that also satisfies `predicate`.
    // The solver runs in a worker: on a busy machine a verdict can take seconds.
    async verdictAfter(count, predicate = () => true, timeout = 30000) {
      await page.waitForFunction(([n]) => window.vantrelEditor.verdicts > n, [count], { timeout, polling: 20 });
      const start = Date.now();
      for (;;) {
        const v = await page.evaluate(() => window.vantrelEditor.verdict);
        if (predicate(v)) return v;
        if (Date.now() - start > timeout) throw new Error("no such verdict; last " + JSON.stringify(v).slice(0, 400));
        await page.waitForTimeout(20);
      }
    },
    count: () => page.evaluate(() => window.vantrelEditor.verdicts),
  };
}

async function clickSquare(page, ed, col, row, options = {}) {
  const p = await ed.square(col, row);
  await page.mouse.click(p.x, p.y, options);
}

async function download(page) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  return { name: file.suggestedFilename(), text: fs.readFileSync(await file.path(), "utf8") };
}

test("a level drawn in the editor is judged, saved, kept and won in the game", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const ed = editor(page);
  const touch = await Touch.on(page);

  await t.test("the page opens with a first level and its verdict", async () => {
    await page.goto(session.url + "editor.html");
    const v = await ed.verdictAfter(0);
    assert.equal(v.status, "solved");
    assert.equal(await page.textContent("#status-text"), "Solvable");
    const info = await page.evaluate(() => window.vantrelEditor.info);
    assert.equal(info.grader, true);
    await screenshot(page, "editor-01-opened");
  });

  await t.test("a small level drawn with the mouse, a finger and the keyboard", async () => {
    await page.click("#clear");
    await page.click('[data-edge="right"][data-delta="-1"]');
    await page.click('[data-edge="bottom"][data-delta="-1"]');
    await page.click('[data-edge="bottom"][data-delta="-1"]');
    let doc = await ed.doc();
    assert.deepEqual([doc.width, doc.height], [4, 3]);
    assert.ok(doc.cells.every((c) => c === 0), "cleared");

    await page.click('[data-tool="block"]');
    await page.click('.hp-buttons [data-hp="1"]');
    await drag(page, ed, [1, 2], [3, 2]);  // the near row
    await drag(page, ed, [3, 0], [3, 1]);  // down the right side
    await clickSquare(page, ed, 1, 1);
    // The keyboard from the last square drawn: up, right, a 1; left, a 2.
    for (const key of ["ArrowUp", "ArrowRight", "1", "ArrowLeft", "2"]) await page.keyboard.press(key);
    // The start by a finger.
    await page.click('[data-tool="start"]');
    await page.click('.hp-buttons [data-hp="1"]');
    const s = await ed.square(0, 0);
    await touch.send("touchStart", [{ x: s.x, y: s.y }]);
    await touch.send("touchEnd", []);
    await page.fill("#name", "Drawn by test");

    const v = await ed.verdictAfter(0, (x) => x.text === DRAWN);
    assert.equal(v.status, "solved");
    assert.equal(v.fewest, 4);
    assert.equal(v.moves, "R D L U");
    DRAWN_STEPS = v.steps;
    assert.equal(await page.textContent("#fewest"), "4");
    assert.equal(await page.locator("#moves button").count(), 4);
    doc = await ed.doc();
    assert.deepEqual(doc.cells, [11, 2, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1]);
    // The grader's figures follow the verdict.
    const grade = await page.waitForFunction(() => window.vantrelEditor.grade, null, { polling: 20 }).then((h) => h.jsonValue());
    assert.equal(grade.status, "graded");
    assert.equal(grade.fewest_swipes, 4);
    assert.equal(await page.textContent("#grade"), grade.difficulty.toFixed(1));
    await screenshot(page, "editor-02-drawn");
  });

  await t.test("the solution steps through its swipes on the field", async () => {
    await page.click("#step-next");
    await page.click("#step-next");
    assert.equal(await page.textContent("#step-count"), "2 / 4");
    // After R and D the character stands on the bottom-right block and the first row is broken.
    const classes = await page.$$eval("#board > div", (cells) => cells.map((c) => c.className));
    assert.match(classes[11], /\bhere\b/);
    assert.match(classes[2], /\bbroken\b/);
    assert.match(classes[1], /\bhp1\b/, "the 2-hp block survives its first crossing");
    assert.equal(await page.locator("#arrows line").count(), 4);
    await screenshot(page, "editor-03-solution-step-2");
    await page.click("#step-first");
  });

  await t.test("saving downloads the text the level tool checks", async () => {
    const file = await download(page);
    assert.equal(file.name, "drawn-by-test.level");
    assert.equal(file.text, DRAWN);
  });

  await t.test("an unsolvable change says why, and undo and redo take it back and forth", async () => {
    const before = await ed.count();
    await clickSquare(page, ed, 3, 1, { button: "right" });  // erase the way down
    const v = await ed.verdictAfter(before, (x) => x.status !== "solved");
    assert.equal(v.status, "unsolvable");
    assert.ok(v.reasons.length > 0);
    assert.match(await page.textContent("#reasons"), /can never be reached|to break/);
    await page.hover("#reasons li.points");
    assert.ok(await page.locator("#board .flagged").count() > 0, "the reason points at its blocks");
    await screenshot(page, "editor-04-unsolvable");

    await page.keyboard.press("Control+z");
    assert.equal((await ed.verdictAfter(before + 1, (x) => x.status === "solved")).text, DRAWN);
    await page.keyboard.press("Control+Shift+z");
    await ed.verdictAfter(before + 2, (x) => x.status === "unsolvable");
    await page.click("#undo");
    assert.equal((await ed.verdictAfter(before + 3, (x) => x.status === "solved")).text, DRAWN);
  });

  await t.test("a level with comments opens, takes a block and saves with every line kept", async () => {
    const tmp = path.join(process.env.TMPDIR || "/tmp", `vantrel-editor-${process.pid}`);
    fs.mkdirSync(tmp, { recursive: true });
    const file = path.join(tmp, "kept-notes.level");
    fs.writeFileSync(file, KEPT_NOTES_BEFORE);
    const before = await ed.count();
    await page.setInputFiles("#file", file);
    await ed.verdictAfter(before, (x) => x.text === KEPT_NOTES_BEFORE);
    assert.equal(await page.inputValue("#name"), "Kept Notes");
    await page.click('[data-tool="block"]');
    await clickSquare(page, ed, 0, 2);
    await ed.verdictAfter(before, (x) => x.text === KEPT_NOTES);
    const saved = await download(page);
    assert.equal(saved.name, "kept-notes.level");
    assert.equal(saved.text, KEPT_NOTES);

    // Text the reader refuses leaves the drawing as it is and shows the reader's own words.
    await page.click("#paste");
    await page.fill("#paste-text", "name: Broken\n\nS 1 Q\n");
    await page.click("#paste-open");
    await page.waitForSelector("#notice:not([hidden])");
    assert.match(await page.textContent("#notice-text"), /line 3, column 5: unknown cell 'Q'/);
    assert.equal(await ed.text(), KEPT_NOTES);
    await screenshot(page, "editor-05-opened-with-notes");
    await page.click("#notice-close");

    // Two steps back: the block, then the opening itself.
    await page.click("#undo");
    await page.click("#undo");
    assert.equal(await ed.text(), DRAWN);
    fs.rmSync(tmp, { recursive: true, force: true });
  });

  await t.test("a reload finds the draft", async () => {
    await page.reload();
    const v = await ed.verdictAfter(0);
    assert.equal(v.text, DRAWN);
    assert.equal(await page.inputValue("#name"), "Drawn by test");
  });

  await t.test("play-test opens the level in the game, the solution's swipes win it, and back", async () => {
    await page.click("#playtest");
    await page.waitForURL(/index\.html\?level=/);
    await waitReady(page);
    let s = await waitUntil(page, "the drawn level waiting for its start", (st) => st.state === "WaitingForStart");
    assert.equal(s.alive, 9, "the drawn level's breakable blocks");
    assert.equal(s.level_number, 1);
    await frames(page, 30);
    await screenshot(page, "editor-06-playtest");
    await touch.tap(0.5, 0.5);
    await waitUntil(page, "playing", (st) => st.state === "Playing");
    // Each swipe once the character stands where the editor's solution says the last one ends.
    assert.equal(DRAWN_STEPS.length, 4);
    for (const { move, to } of DRAWN_STEPS) {
      await touch.swipe(...SWIPES[move]);
      await waitUntil(page, `swipe ${move} to ${to}`, (st) => st.result !== "playing" ||
        (st.character && st.character[0] === to[0] && st.character[1] === to[1]));
    }
    s = await waitUntil(page, "the win", (st) => st.result === "win");
    assert.ok(s.alive <= 1);
    await waitUntil(page, "the win panel", (st) => st.buttons.some((b) => b.name === "ContinueButton"));
    await screenshot(page, "editor-07-playtest-won");

    await page.click("#back");
    await page.waitForURL(/editor\.html/);
    assert.equal((await ed.verdictAfter(0)).text, DRAWN);
    assert.deepEqual(errors, []);
  });

  await t.test("the game refuses a play-test level its reader refuses, with the reader's words", async () => {
    const bad = Buffer.from("name: Broken\n\nS 1 Q\n").toString("base64url");
    await page.goto(session.url + "index.html?level=" + bad);
    await page.waitForSelector("#error:not([hidden])");
    assert.match(await page.textContent("#error-text"), /line 3, column 5: unknown cell 'Q'/);
    await page.goto(session.url + "index.html?level=%%%");
    await page.waitForSelector("#error:not([hidden])");
    assert.match(await page.textContent("#error-text"), /cannot be read/);
  });
});

test("the editor on a phone: a pasted level, drawn on by a finger", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const page = await session.context.newPage();
  const ed = editor(page);
  const touch = await Touch.on(page);
  await page.goto(session.url + "editor.html");
  await ed.verdictAfter(0);
  await page.click("#paste");
  await page.fill("#paste-text", DRAWN);
  await page.click("#paste-open");
  const v = await ed.verdictAfter(0, (x) => x.text === DRAWN);
  assert.equal(v.fewest, 4);
  // A finger drag paints: a Hard block over the far-right square.
  await page.click('[data-tool="hard"]');
  const a = await ed.square(3, 0);
  await touch.send("touchStart", [{ x: a.x, y: a.y }]);
  await touch.send("touchMove", [{ x: a.x + 2, y: a.y + 2 }]);
  await touch.send("touchEnd", []);
  assert.equal((await ed.doc()).cells[3], 20);
  await page.click("#undo");
  await ed.verdictAfter(0, (x) => x.text === DRAWN);
  const box = await page.locator("#board").boundingBox();
  assert.ok(box.x >= 0 && box.x + box.width <= 405, `the field fits the phone's width, got ${JSON.stringify(box)}`);
  await page.screenshot({ path: path.join(path.dirname(await screenshot(page, "editor-08-phone")), "editor-08-phone-full.png"), fullPage: true });
});
