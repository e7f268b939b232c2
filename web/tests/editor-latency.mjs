#!/usr/bin/env node
// How quickly the level editor's verdict follows the pencil, in headless Chromium: levels of 8×8 and
// 12×12 opened in the editor, then one square redrawn by real mouse clicks again and again (a block
// going from 1 to 2 hit points and back, so every edit is a new level to judge). The latency is the
// page's own: from the change of the drawing to its verdict shown, worker and messages included. Also
// the editor page's download. A measurement, not a test: it prints figures and asserts nothing.
// Usage: node web/tests/editor-latency.mjs [EDITS]   (default 30 per level)
import fs from "node:fs";
import path from "node:path";
import { openBrowser, repoRoot } from "./browser.mjs";

const edits = Number(process.argv[2] || 30);
const levelsDir = path.join(repoRoot, "assets", "levels");
const shipped = (file) => fs.readFileSync(path.join(levelsDir, file), "utf8");

// A 12×12 lattice of multi-pass blocks that cannot be won: the search has to see all of its 301,134
// states before the reasons can be given, the slowest kind of verdict.
const LATTICE_12 = `name: Lattice
S 4 2 2 3 1 2 2 1 3 3 3
2 . 3 . 1 . 3 . 4 . 3 3
2 3 X 4 4 2 4 1 1 3 2 2
2 . 2 . 1 . 2 . X . 2 2
3 4 2 4 X 3 3 2 4 3 2 2
3 . 2 . 2 . 3 . 2 . 2 2
2 3 3 3 3 4 1 2 3 1 3 2
2 . 3 . 2 . 3 . 2 . 3 2
2 2 X 1 3 1 1 1 2 2 2 3
3 . 1 . 2 X 3 . X . 2 2
4 3 1 4 3 2 2 4 2 1 3 2
4 1 2 2 3 1 4 3 3 X 3 3
`;
// The shipped 12×12 with a block drawn on an island, as happens mid-drawing: the shape alone proves it.
const ISLAND_12 = shipped("pool/p32-cathedral.level").replace(/\n1 2 2 1 1 1 1 1 1 1 1 1\n?$/, "\n1 2 2 1 1 1 1 1 1 . . 1\n");
const LEVELS = [
  { label: "8×8 Terraces (shipped)", text: shipped("ordered/074-terraces.level") },
  { label: "8×8 Mosaic (shipped)", text: shipped("ordered/079-mosaic.level") },
  { label: "11×11 Summit (shipped)", text: shipped("pool/p37-summit.level") },
  { label: "12×12 Cathedral (shipped)", text: shipped("pool/p32-cathedral.level") },
  { label: "12×12 Cathedral + island", text: ISLAND_12 },
  { label: "12×12 Lattice (unsolvable)", text: LATTICE_12 },
];

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const session = await openBrowser();
try {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const files = [];
  page.on("requestfinished", async (request) => {
    const response = await request.response();
    const sizes = await request.sizes();
    files.push({ name: path.basename(new URL(request.url()).pathname), wire: sizes.responseBodySize,
                 body: response ? (await response.body()).length : 0 });
  });
  await page.goto(session.url + "editor.html");
  await page.waitForFunction(() => window.vantrelEditor.verdicts > 0, null, { timeout: 30000 });

  console.log("level                        status       states  edits  latency median    p90    max  solver median");
  for (const level of LEVELS) {
    const before = await page.evaluate(() => window.vantrelEditor.verdicts);
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData("text/plain", text);
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true }));
    }, level.text);
    await page.waitForFunction((n) => window.vantrelEditor.verdicts > n, before, { timeout: 30000 });
    // The first Base block that is not the start: its hit points go 1 -> 2 -> 1 ...
    const doc = await page.evaluate(() => window.vantrelEditor.doc());
    const index = doc.cells.findIndex((c) => c >= 1 && c <= 9);
    const [col, row] = [index % doc.width, Math.floor(index / doc.width)];
    const start = doc.cells[index];
    await page.click('[data-tool="block"]');
    await page.evaluate(() => { window.vantrelEditor.latency.length = 0; });
    const solverMs = [];
    let last = null;
    for (let i = 0; i < edits; ++i) {
      const hp = (i % 2 === 0) === (start === 1) ? 2 : 1;
      await page.click(`.hp-buttons [data-hp="${hp}"]`);
      const count = await page.evaluate(() => window.vantrelEditor.verdicts);
      const p = await page.evaluate(([c, r]) => window.vantrelEditor.squareBox(c, r), [col, row]);
      await page.mouse.click(p.x, p.y);
      await page.waitForFunction((n) => window.vantrelEditor.verdicts > n, count, { timeout: 60000, polling: 5 });
      last = await page.evaluate(() => window.vantrelEditor.verdict);
      solverMs.push(last.ms || 0);
    }
    const latency = (await page.evaluate(() => window.vantrelEditor.latency.slice())).sort((a, b) => a - b);
    solverMs.sort((a, b) => a - b);
    const ms = (v) => (v.toFixed(1) + " ms").padStart(9);
    console.log(`${level.label.padEnd(28)} ${String(last.status).padEnd(10)} ${String(last.states).padStart(8)} ` +
                `${String(latency.length).padStart(6)}  ${ms(percentile(latency, 0.5))} ${ms(percentile(latency, 0.9))} ` +
                `${ms(latency[latency.length - 1])}  ${ms(percentile(solverMs, 0.5))}`);
  }

  const seen = new Map();
  for (const f of files) if (!seen.has(f.name)) seen.set(f.name, f);
  const kb = (n) => (n / 1024).toFixed(1).padStart(8) + " KB";
  console.log("\neditor page download    on the wire    unpacked");
  let wire = 0, body = 0;
  for (const f of [...seen.values()].sort((a, b) => b.wire - a.wire)) {
    wire += f.wire;
    body += f.body;
    console.log(`${f.name.padEnd(20)} ${kb(f.wire)} ${kb(f.body)}`);
  }
  console.log(`${"total".padEnd(20)} ${kb(wire)} ${kb(body)}`);
} finally {
  await session.close();
}
