#!/usr/bin/env node
// Size and start-up of the page in headless Chromium: every file the page downloads with its size on
// the wire (the server compresses) and unpacked, the time from navigation to the first interactive
// frame over several fresh loads, and the game's WebAssembly memory once it runs. A measurement, not a
// test: it prints figures and asserts nothing.
// Usage: node web/tests/measure.mjs [LOADS]   (default 5)
import path from "node:path";
import { openBrowser, waitReady } from "./browser.mjs";

const loads = Number(process.argv[2] || 5);
const session = await openBrowser();
try {
  const times = [];
  const marks = [];
  const memories = [];
  const p95s = [];
  let files = [];
  for (let i = 0; i < loads; ++i) {
    // A new context each time: nothing cached, nothing stored, as on a first visit.
    const context = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const responses = [];
    page.on("requestfinished", async (request) => {
      const response = await request.response();
      const sizes = await request.sizes();
      responses.push({
        name: path.basename(new URL(request.url()).pathname) || "index.html",
        status: response ? response.status() : 0,
        encoding: response ? (await response.allHeaders())["content-encoding"] || "identity" : "",
        wire: sizes.responseBodySize,
        body: response ? (await response.body()).length : 0,
      });
    });
    await page.goto(session.url);
    times.push(await waitReady(page, 60000));
    marks.push(await page.evaluate(() => window.vantrel.marks || {}));
    await page.waitForTimeout(200);
    memories.push(await page.evaluate(() => (window.Module && window.Module.HEAP8 ? window.Module.HEAP8.length : 0)));
    // Level 1 on screen: the intervals between the page's animation frames over three seconds.
    p95s.push(await page.evaluate(() => new Promise((resolve) => {
      const intervals = [];
      let last = performance.now();
      const end = last + 3000;
      const tick = (now) => {
        intervals.push(now - last);
        last = now;
        if (now < end) return requestAnimationFrame(tick);
        intervals.sort((a, b) => a - b);
        resolve(intervals[Math.floor(intervals.length * 0.95)]);
      };
      requestAnimationFrame(tick);
    })));
    if (i === 0) files = responses.slice();
    await context.close();
  }
  files.sort((a, b) => b.wire - a.wire);
  const kb = (n) => (n / 1024).toFixed(1).padStart(8) + " KB";
  console.log("file            on the wire    unpacked  encoding");
  let wire = 0, body = 0;
  for (const f of files) {
    wire += f.wire;
    body += f.body;
    console.log(`${f.name.padEnd(14)} ${kb(f.wire)} ${kb(f.body)}  ${f.encoding}`);
  }
  console.log(`${"total".padEnd(14)} ${kb(wire)} ${kb(body)}`);
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`navigation to first interactive frame: median ${median.toFixed(0)} ms over ${times.length} loads ` +
              `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)})`);
  // Each step of the start, as the median time since navigation over the loads.
  const steps = ["glue", "runtime", "main", "window", "session"];
  const medianOf = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log("  steps (median ms since navigation): " +
              steps.filter((s) => marks.every((m) => s in m)).map((s) => `${s} ${medianOf(marks.map((m) => m[s])).toFixed(0)}`)
                .concat([`first frame ${median.toFixed(0)}`]).join(", "));
  p95s.sort((a, b) => a - b);
  console.log(`level 1 frame interval p95: median ${p95s[Math.floor(p95s.length / 2)].toFixed(1)} ms over ${p95s.length} loads`);
  memories.sort((a, b) => a - b);
  console.log(`WebAssembly memory once running: ${(memories[memories.length - 1] / (1024 * 1024)).toFixed(1)} MiB`);
} finally {
  await session.close();
}
