// The report page in Chromium: the real game plays a few levels into the collector, the report is
// written, opened from disk with nothing else reachable, and photographed.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { chromium } from "playwright-core";
import { outputDir, playGame, report, startCollector, tempDir } from "./harness.mjs";

function chromiumPath() {
  const found = [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"].filter(Boolean)
    .find((p) => fs.existsSync(p));
  if (!found) throw new Error("no Chromium found (install Debian's chromium, or set CHROMIUM)");
  return found;
}

test("the report shows every level's numbers and charts in Chromium", async () => {
  const dir = tempDir("report");
  const db = path.join(dir, "events.db");
  const collector = await startCollector(db);
  try {
    // Two players: one gets through five levels, the other stops after two.
    playGame(path.join(dir, "a"), 5, collector.url);
    playGame(path.join(dir, "b"), 2, collector.url);
  } finally {
    await collector.stop();
  }
  const out = path.join(dir, "report.html");
  report(db, out);

  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true });
  try {
    const page = await browser.newPage({ viewport: { width: 860, height: 1400 } });
    const requests = [];
    page.on("request", (r) => { if (!r.url().startsWith("file:")) requests.push(r.url()); });
    await page.goto(`file://${out}`);
    const rows = await page.locator("#levels tbody tr").count();
    assert.equal(rows, 5);
    assert.equal(await page.locator("#players b").textContent(), "2");
    assert.equal(await page.locator("figure svg").count(), 4);
    assert.equal(await page.locator("#retention tbody tr").count(), 1, "one install day");
    const first = await page.locator("#levels tbody tr").first().locator("td").allTextContents();
    assert.equal(first[0], "1");
    assert.equal(first[2], "2", "both players started level 1");
    assert.equal(first[5], "100%");
    // Bars are drawn with a height.
    const bars = await page.locator("figure svg rect[height]").evaluateAll((els) => els.filter((e) => Number(e.getAttribute("height")) > 0).length);
    assert.ok(bars > 10, `${bars} bars`);
    assert.deepEqual(requests, [], "the page loads nothing from elsewhere");
    fs.mkdirSync(outputDir, { recursive: true });
    await page.screenshot({ path: path.join(outputDir, "report.png"), fullPage: true });
  } finally {
    await browser.close();
  }
});
