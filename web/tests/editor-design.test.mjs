// The level editor as a designer uses it beyond drawing square by square: what each swipe does from a
// position, the warning before a level that cannot be won leaves the editor, the shape tools and
// mirrors, the list of levels kept in the browser, share links, the shipped set beside the drawing, the
// phone layout and the twelve languages.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { dragSquares as drag, openBrowser, repoRoot, screenshot } from "./browser.mjs";

const CATALOGUES = path.join(repoRoot, "assets", "locale", "editor");
const catalogue = (code) => JSON.parse(fs.readFileSync(path.join(CATALOGUES, code + ".json"), "utf8"));
const EN = catalogue("en");

// From the start (row 3, column 2): left is stopped by a Hard block, right still wins, up leads to a
// field that can no longer be won, down falls off.
const TRAPS = "name: Four Fates\n\n1 1 1 X\n1 1 1 1\nX S 1 1\n";
const UNWINNABLE = "name: Stuck\n\nS 1 1 1\n1 . . .\n1 1 1 .\n";
const WIDE = "name: Wide\n\nS 1 1 1 1 1 1 1 1\n1 . . . . . . . 1\n1 1 1 1 1 1 1 1 1\n";

function editor(page) {
  return {
    hook: (fn, arg) => page.evaluate(fn, arg),
    doc: () => page.evaluate(() => window.vantrelEditor.doc()),
    square: (col, row) => page.evaluate(([c, r]) => window.vantrelEditor.squareBox(c, r), [col, row]),
    // The verdict, once one satisfies `predicate` (run in the page, given `arg`).
    async settled(predicate, arg = null) {
      await page.waitForFunction(([source, a]) => {
        const v = window.vantrelEditor.verdict;
        return !!v && (0, eval)("(" + source + ")")(v, a);
      }, [predicate.toString(), arg], { timeout: 30000, polling: 20 });
      return page.evaluate(() => window.vantrelEditor.verdict);
    },
  };
}

async function open(context, query = "") {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "warning" && /has no text/.test(m.text())) errors.push(m.text()); });
  await page.goto(context.url + "editor.html" + query);
  await page.waitForFunction(() => window.vantrelEditor && window.vantrelEditor.ready && window.vantrelEditor.verdicts > 0,
                             null, { timeout: 30000, polling: 20 });
  return { page, errors, ed: editor(page) };
}

async function paste(page, ed, text) {
  await page.click("#paste");
  await page.fill("#paste-text", text);
  await page.click("#paste-open");
  return ed.settled((v, want) => v.text === want, text);
}

async function desktop(t) {
  const session = await openBrowser();
  t.after(() => session.close());
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 860 }, hasTouch: true });
  context.url = session.url;
  return { session, context };
}

// The four swipes' outcomes once they are shown for the character standing on square `at`.
async function trapsAt(page, at) {
  await page.waitForFunction((i) => { const t = window.vantrelEditor.traps(); return t && t.at === i; }, at, { timeout: 30000, polling: 20 });
  return page.evaluate(() => window.vantrelEditor.traps());
}

const outcomes = (traps) => Object.fromEntries(traps.moves.map((m) => [m.move, m.outcome]));

test("what each swipe does: from the start, from a step of the solution and from a square picked", async (t) => {
  const { context } = await desktop(t);
  const { page, ed, errors } = await open(context);
  const v = await paste(page, ed, TRAPS);
  assert.equal(v.status, "solved");

  let traps = await trapsAt(page, 2 * 4 + 1);
  assert.deepEqual(outcomes(traps), { L: "blocked", R: "wins", U: "dead-end", D: "falls" });
  // On the field a mark on each side of the character, and the same four in words.
  for (const [move, outcome] of Object.entries(outcomes(traps)))
    assert.equal(await page.getAttribute(`#arrows g.trap[data-move="${move}"]`, "class"), "trap " + outcome);
  assert.match(await page.textContent('#traps li[data-move="U"]'), /dead end/);
  await screenshot(page, "editor-design-01-traps");

  // After the solution's first swipe the marks follow the character.
  await page.click("#step-next");
  const [c, r] = v.steps[0].to;
  traps = await trapsAt(page, r * 4 + c);
  assert.ok(traps.moves.some((m) => m.outcome === "wins"), "the solution's next swipe still wins");

  // The character put on the top-left block: both ways along the field lead nowhere.
  await page.click('[data-tool="probe"]');
  const p = await ed.square(0, 0);
  await page.mouse.click(p.x, p.y);
  traps = await trapsAt(page, 0);
  assert.deepEqual(outcomes(traps), { L: "falls", R: "dead-end", U: "falls", D: "dead-end" });
  assert.equal(await ed.doc().then((d) => d.cells.join(",")), "1,1,1,20,1,1,1,1,20,11,1,1", "trying a square draws nothing");
  // A hole is no place to stand: the view goes back to the step shown.
  const hole = await ed.square(0, 2);
  await page.mouse.click(hole.x, hole.y);
  assert.equal((await trapsAt(page, r * 4 + c)).at, r * 4 + c);
  assert.deepEqual(errors, []);
});

test("saving, sharing or play-testing a level that cannot be won asks first", async (t) => {
  const { context } = await desktop(t);
  const { page, ed } = await open(context);
  const v = await paste(page, ed, UNWINNABLE);
  assert.equal(v.status, "unsolvable");

  // Cancel: nothing is downloaded.
  let downloads = 0;
  page.on("download", () => ++downloads);
  await page.click("#save");
  await page.waitForSelector("#ask-dialog[open]");
  assert.equal(await page.textContent("#ask-title"), EN["warn.title"]);
  assert.equal(await page.textContent("#ask-ok"), EN["warn.save"]);
  await screenshot(page, "editor-design-02-warning");
  await page.click("#ask-cancel");
  await page.waitForTimeout(200);
  assert.equal(downloads, 0);

  // Taking the warning: the file comes as drawn.
  const [file] = await Promise.all([page.waitForEvent("download"), page.click("#save").then(() => page.click("#ask-ok"))]);
  assert.equal(fs.readFileSync(await file.path(), "utf8"), UNWINNABLE);

  await page.click("#share");
  await page.waitForSelector("#ask-dialog[open]");
  assert.equal(await page.textContent("#ask-ok"), EN["warn.share"]);
  await page.click("#ask-ok");
  await page.waitForSelector("#share-dialog[open]");
  await page.click('#share-dialog button[value="close"]');

  await page.click("#playtest");
  await page.waitForSelector("#ask-dialog[open]");
  assert.equal(await page.textContent("#ask-ok"), EN["warn.playtest"]);
  await page.click("#ask-cancel");
  assert.match(page.url(), /editor\.html/);

  // A winnable level goes without a question.
  await paste(page, ed, TRAPS);
  const [again] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  assert.equal(fs.readFileSync(await again.path(), "utf8"), TRAPS);
  assert.equal(await page.locator("#ask-dialog[open]").count(), 0);
});

test("shape tools, mirrored drawing and turning the whole level", async (t) => {
  const { context } = await desktop(t);
  const { page, ed } = await open(context);
  await paste(page, ed, "name: Blank\n\nS 1 . . .\n. . . . .\n. . . . .\n. . . . .\n");
  const grid = async () => {
    const d = await ed.doc();
    const rows = [];
    for (let r = 0; r < d.height; ++r)
      rows.push(d.cells.slice(r * d.width, (r + 1) * d.width).map((c) => (c === 0 ? "." : c === 20 ? "X" : c > 10 ? "S" : String(c))).join(""));
    return rows.join("/");
  };
  const cases = [
    // [what is done, the field after it]
    ["rectangle", async () => { await page.click('[data-shape="rect"]'); await drag(page, ed, [1, 1], [4, 3]); }, "S1.../.1111/.1..1/.1111"],
    ["fill inside it", async () => { await page.click('[data-shape="fill"]'); await page.click('[data-tool="hard"]'); await page.mouse.click(...Object.values(await ed.square(2, 2)).slice(0, 2)); }, "S1.../.1111/.1XX1/.1111"],
    ["line", async () => { await page.click('[data-shape="line"]'); await page.click('[data-tool="block"]'); await drag(page, ed, [0, 1], [0, 3]); }, "S1.../11111/11XX1/11111"],
    ["mirrored pen", async () => { await page.click('[data-shape="pen"]'); await page.click('[data-symmetry="x"]'); await page.click('.hp-buttons [data-hp="2"]');
      await page.mouse.click(...Object.values(await ed.square(1, 0)).slice(0, 2)); await page.click('[data-symmetry="none"]'); }, "S2.2./11111/11XX1/11111"],
    ["mirror", () => page.click('[data-transform="mirror"]'), ".2.2S/11111/1XX11/11111"],
    ["flip", () => page.click('[data-transform="flip"]'), "11111/1XX11/11111/.2.2S"],
    ["turn", () => page.click('[data-transform="rotate"]'), ".111/21X1/.1X1/2111/S111"],
  ];
  for (const [what, act, want] of cases) {
    await act();
    assert.equal(await grid(), want, what);
  }
  // Each of them is one step of the history.
  await page.click("#undo");
  assert.equal(await grid(), "11111/1XX11/11111/.2.2S");
  const v = await ed.settled((x) => x.ok && x.text.includes("S"));
  assert.ok(v.ok);
});

test("levels kept in the browser: the old draft first, then new, rename, duplicate and delete", async (t) => {
  const { context } = await desktop(t);
  const { page, ed } = await open(context);
  // A browser that kept the single draft of an earlier version of the page.
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem("vantrel.editor.draft", JSON.stringify({ doc: { name: "Old draft", width: 3, height: 1, cells: [11, 1, 1] }, tool: "hard", hp: 1 }));
  });
  await page.reload();
  await page.waitForFunction(() => window.vantrelEditor.ready && window.vantrelEditor.verdicts > 0);
  let library = await page.evaluate(() => window.vantrelEditor.library());
  assert.equal(library.items.length, 1);
  assert.equal(library.items[0].doc.name, "Old draft");
  assert.deepEqual(library.items[0].doc.cells, [11, 1, 1]);
  assert.equal(await page.evaluate(() => localStorage.getItem("vantrel.editor.draft")), null, "taken into the list once");

  await page.click("#level-new");
  await page.fill("#name", "Second");
  await page.click("#level-duplicate");
  await page.click("#level-rename");
  await page.fill("#ask-input", "Third");
  await page.press("#ask-input", "Enter");
  const listed = () => page.$$eval("#level-list button", (bs) => bs.map((b) => b.textContent));
  await page.waitForFunction(() => document.querySelector("#level-list li:nth-child(3) button").textContent === "Third");
  assert.deepEqual(await listed(), ["Old draft", "Second", "Third"]);

  // Back to the first, then delete the second after its question.
  await page.click('#level-list li:nth-child(1) button');
  assert.deepEqual((await ed.doc()).cells, [11, 1, 1]);
  await page.click('#level-list li:nth-child(2) button');
  await page.click("#level-delete");
  await page.click("#ask-cancel");
  await page.waitForFunction(() => !document.getElementById("ask-dialog").open);
  assert.equal(await page.locator("#level-list li").count(), 3);
  await page.click("#level-delete");
  await page.click("#ask-ok");
  await page.waitForFunction(() => document.querySelectorAll("#level-list li").length === 2);
  assert.deepEqual(await listed(), ["Old draft", "Third"]);

  await page.reload();
  await page.waitForFunction(() => window.vantrelEditor.ready);
  library = await page.evaluate(() => window.vantrelEditor.library());
  assert.deepEqual(library.items.map((e) => e.doc.name), ["Old draft", "Third"]);
  assert.equal(await page.inputValue("#name"), "Third", "the level open last");
  await screenshot(page, "editor-design-03-levels");

  // A damaged list is kept aside, never thrown away, and the editor starts afresh.
  await page.evaluate(() => localStorage.setItem("vantrel.editor.levels", "{not json"));
  await page.reload();
  await page.waitForFunction(() => window.vantrelEditor.ready);
  const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("vantrel.editor.levels.damaged-")).map((k) => localStorage.getItem(k)));
  assert.deepEqual(kept, ["{not json"]);
  assert.equal((await page.evaluate(() => window.vantrelEditor.library())).items.length, 1);
});

test("a share link opens the level in another designer's editor", async (t) => {
  const { session, context } = await desktop(t);
  const { page, ed } = await open(context);
  await paste(page, ed, TRAPS);
  await page.click("#share");
  await page.waitForSelector("#share-dialog[open]");
  const link = await page.inputValue("#share-link");
  assert.match(link, /editor\.html\?level=[A-Za-z0-9_-]+$/);
  assert.equal(await page.getAttribute("#share-play", "href"), link.replace("editor.html", "index.html"));

  const other = await session.browser.newContext({ viewport: { width: 1280, height: 860 } });
  other.url = session.url;
  const friend = await open(other, link.slice(link.indexOf("?")));
  const v = await friend.ed.settled((x) => x.text && x.text.startsWith("name: Four Fates"));
  assert.equal(v.text, TRAPS);
  assert.doesNotMatch(friend.page.url(), /level=/, "a reload does not take it in twice");
  const names = (await friend.page.evaluate(() => window.vantrelEditor.library())).items.map((e) => e.doc.name);
  assert.equal(names[names.length - 1], "Four Fates");
  // The same link again selects the entry that holds it.
  await friend.page.goto(link);
  await friend.page.waitForFunction(() => window.vantrelEditor.ready && window.vantrelEditor.verdicts > 0);
  assert.equal((await friend.page.evaluate(() => window.vantrelEditor.library())).items.length, names.length);

  for (const bad of ["%%%", Buffer.from("name: Broken\n\nS 1 Q\n").toString("base64url")]) {
    await friend.page.goto(session.url + "editor.html?level=" + bad);
    await friend.page.waitForSelector("#notice:not([hidden])");
    assert.match(await friend.page.textContent("#notice-text"), bad === "%%%" ? /does not hold a level/ : /unknown cell 'Q'/);
  }
  await other.close();
});

test("the shipped set beside the drawing: the same puzzle and the place on the curve", async (t) => {
  const { context } = await desktop(t);
  const { page, ed } = await open(context);
  const shipped = await page.evaluate(() => window.vantrelEditor.shipped);
  const catalogueFile = JSON.parse(fs.readFileSync(path.join(repoRoot, "assets", "levels", "catalogue.json"), "utf8"));
  assert.deepEqual(shipped, { ordered: catalogueFile.LevelsByOrder.length, pool: catalogueFile.Items.length });

  // A shipped level from the middle of the order, mirrored and renamed: another shape, the same puzzle.
  const n = Math.ceil(catalogueFile.LevelsByOrder.length / 2);
  const text = fs.readFileSync(path.join(repoRoot, "assets", "levels", catalogueFile.LevelsByOrder[n - 1]), "utf8");
  const rows = text.split("\n").filter((l) => /^[.SX1-9]/.test(l.trim()));
  const width = Math.max(...rows.map((r) => r.trim().split(/\s+/).length));
  const mirrored = "name: Look-alike\n\n" + rows.map((r) => {
    const cells = r.trim().split(/\s+/);
    while (cells.length < width) cells.push(".");
    return cells.reverse().join(" ");
  }).join("\n") + "\n";
  await paste(page, ed, mirrored);
  await page.waitForFunction(() => window.vantrelEditor.same !== undefined && window.vantrelEditor.same !== null, null, { timeout: 60000 });
  const same = await page.evaluate(() => window.vantrelEditor.same);
  assert.ok(same.some((s) => s.list === "ordered" && s.number === n), JSON.stringify(same));
  assert.match(await page.textContent("#shipped"), new RegExp("shipped level " + n + "\\b"));
  const curve = await page.evaluate(() => window.vantrelEditor.curve);
  assert.ok(Number.isInteger(curve.number) && curve.number >= 1 && curve.number <= catalogueFile.LevelsByOrder.length);
  assert.match(await page.textContent("#shipped"), /near level \d+ of the curve|past level \d+/);
  await screenshot(page, "editor-design-04-shipped");

  // A level unlike any shipped one says nothing of sameness.
  await paste(page, ed, TRAPS);
  await page.waitForFunction(() => Array.isArray(window.vantrelEditor.same), null, { timeout: 60000 });
  assert.deepEqual(await page.evaluate(() => window.vantrelEditor.same), []);
});

for (const [width, height] of [[390, 844], [360, 640]]) {
  test(`on a ${width}x${height} phone the squares stay finger-sized and the verdict in view`, async (t) => {
    const session = await openBrowser();
    t.after(() => session.close());
    const context = await session.browser.newContext({ viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    context.url = session.url;
    const { page, ed } = await open(context);
    await paste(page, ed, WIDE);
    const size = (await ed.square(0, 0)).size;
    assert.ok(size >= 40, `squares of ${size} px`);
    // Scrolled to the field's far end, a square drawn there still shows the verdict on screen.
    await page.click('[data-tool="hard"]');
    const last = await ed.square(8, 2);
    await page.evaluate(() => document.getElementById("board-area").scrollTo({ left: 10000 }));
    await page.evaluate(() => document.getElementById("board").scrollIntoView({ block: "center" }));
    const sq = await ed.square(8, 1);
    assert.ok(sq.x > 0 && sq.x < width, `the far column can be reached, at ${sq.x} (was ${last.x})`);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: sq.x, y: sq.y, id: 1 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const v = await ed.settled((x) => x.text && x.text.includes("1 . . . . . . . X"));
    const status = await page.locator("#status").boundingBox();
    assert.ok(status.y >= 0 && status.y + status.height <= height, `the verdict at ${JSON.stringify(status)}`);
    assert.equal(await page.textContent("#status-text"), v.status === "solved" ? EN["status.solvable"] : EN["status.unsolvable"]);
    await screenshot(page, `editor-design-05-phone-${width}x${height}`);
  });
}

test("the editor's texts in twelve languages, chosen as the game chooses", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());
  const codes = ["en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "ja", "ko", "zh", "ar"];
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 860 } });
  context.url = session.url;
  for (const code of codes) {
    const { page, errors } = await open(context, "?lang=" + code);
    const texts = catalogue(code);
    await page.waitForFunction((want) => document.getElementById("status-text").textContent === want, texts["status.solvable"]);
    assert.equal(await page.evaluate(() => document.documentElement.lang), code);
    assert.equal(await page.evaluate(() => document.documentElement.dir), code === "ar" ? "rtl" : "ltr");
    assert.equal(await page.textContent("#save"), texts["bar.save"], code);
    assert.equal(await page.title(), texts["page.title"]);
    // The field reads as the level file does in every language.
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("board-wrap")).direction), "ltr");
    assert.deepEqual(errors, [], code);
    if (code === "ar" || code === "ja") {
      await screenshot(page, "editor-design-06-" + code);
      const phone = await session.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      phone.url = session.url;
      const small = await open(phone, "?lang=" + code);
      await small.page.waitForFunction((want) => document.getElementById("status-text").textContent === want, texts["status.solvable"]);
      await screenshot(small.page, "editor-design-07-phone-" + code);
      await phone.close();
    }
    await page.close();
  }

  // The browser's own languages, a portal's hook, and a code the editor does not know.
  const japanese = await session.browser.newContext({ locale: "ja-JP" });
  japanese.url = session.url;
  const { page } = await open(japanese);
  assert.equal(await page.evaluate(() => window.vantrelEditor.language()), "ja");
  assert.equal(await page.evaluate(() => window.vantrelEditor.setLanguage("de")), true);
  assert.equal(await page.textContent("#save"), catalogue("de")["bar.save"]);
  assert.equal(await page.evaluate(() => window.vantrelEditor.setLanguage("../../etc")), false);
  assert.equal(await page.evaluate(() => window.vantrelEditor.language()), "de");
  await page.goto(session.url + "editor.html?lang=xx");
  await page.waitForFunction(() => window.vantrelEditor.ready);
  assert.equal(await page.evaluate(() => window.vantrelEditor.language()), "ja");
  // Picked on the page, it is remembered.
  await page.selectOption("#language", "ko");
  await page.waitForFunction((want) => document.getElementById("save").textContent === want, catalogue("ko")["bar.save"]);
  await page.reload();
  await page.waitForFunction(() => window.vantrelEditor.ready);
  assert.equal(await page.evaluate(() => window.vantrelEditor.language()), "ko");
  await japanese.close();
});
