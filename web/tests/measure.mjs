#!/usr/bin/env node
// Size and start-up of the page in headless Chromium: every file the page downloads with its size on
// the wire (the server compresses) and unpacked, the time from navigation to the first interactive
// frame over several fresh loads, and the game's WebAssembly memory once it runs. A measurement, not a
// test: it prints figures and asserts nothing.
// Each fresh load of the game is paired with a fresh load of a bare Emscripten SDL2 page that clears its
// canvas once (build/web/bare-site), so the ratio of the two is taken in the same run; the WebGL calls
// the page makes at start that wait on the GPU process are counted. --json prints the figures as one
// JSON line for scripts/bench instead of the report.
// --compare SITE also loads another build's page (a copy of build/web/site made before a change) in
// each round, between the bare page and this one, and prints both pages' steps side by side.
// Usage: node web/tests/measure.mjs [LOADS] [--json] [--compare SITE]   (default 5)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { openBrowser, siteDir, waitReady } from "./browser.mjs";
import { startServer } from "../serve.mjs";

const args = process.argv.slice(2);
const asJson = args.includes("--json");
const loads = Number(args.find((a) => /^\d+$/.test(a)) || 5);
const compareAt = args.indexOf("--compare");
const compareDir = compareAt >= 0 ? path.resolve(args[compareAt + 1] || "") : null;
if (compareDir && !fs.existsSync(path.join(compareDir, "index.html"))) {
  console.error(`measure: no page to compare with in ${compareDir}`);
  process.exit(2);
}
const bareDir = path.join(siteDir, "..", "bare-site");
const gzip9 = (b) => zlib.gzipSync(b, { level: 9 }).length;
const brotli = (b) => zlib.brotliCompressSync(b, {
  params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length },
}).length;
// Counts the WebGL calls that wait on the GPU process or ask it for something at start.
const COUNT_GL_CALLS = () => {
  window.__glCalls = {};
  for (const proto of [window.WebGL2RenderingContext && WebGL2RenderingContext.prototype,
                       window.WebGLRenderingContext && WebGLRenderingContext.prototype].filter(Boolean))
    for (const name of ["getExtension", "checkFramebufferStatus", "getError", "getShaderParameter",
                        "getProgramParameter", "getSupportedExtensions"]) {
      const original = proto[name];
      if (!original) continue;
      proto[name] = function (...a) {
        window.__glCalls[name] = (window.__glCalls[name] || 0) + 1;
        return original.apply(this, a);
      };
    }
};
const session = await openBrowser();
const bareServer = fs.existsSync(path.join(bareDir, "index.html")) ? await startServer(bareDir, 0, "127.0.0.1") : null;
const bareUrl = bareServer ? `http://127.0.0.1:${bareServer.address().port}/` : null;
const compareServer = compareDir ? await startServer(compareDir, 0, "127.0.0.1") : null;
const compareUrl = compareServer ? `http://127.0.0.1:${compareServer.address().port}/` : null;
const median = (values) => {
  const v = values.slice().sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
};
try {
  const bareTimes = [];
  const glCalls = [];
  const times = [];
  const marks = [];
  const memories = [];
  const p95s = [];
  const compareMarks = [];
  let files = [];
  for (let i = 0; i < loads; ++i) {
    if (compareUrl) {
      const compareContext = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
      const comparePage = await compareContext.newPage();
      await comparePage.goto(compareUrl);
      const readyAt = await waitReady(comparePage, 60000);
      compareMarks.push({ ...(await comparePage.evaluate(() => window.vantrel.marks || {})), "first frame": readyAt });
      await compareContext.close();
    }
    // A new context each time: nothing cached, nothing stored, as on a first visit.
    if (bareUrl) {
      const bareContext = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
      const barePage = await bareContext.newPage();
      await barePage.goto(bareUrl);
      bareTimes.push(await waitReady(barePage, 60000));
      await bareContext.close();
    }
    const context = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
    await context.addInitScript(COUNT_GL_CALLS);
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
        ...(await (async () => {
          const body = response ? await response.body() : Buffer.alloc(0);
          return { body: body.length, gzip: gzip9(body), brotli: brotli(body) };
        })()),
      });
    });
    await page.goto(session.url);
    times.push(await waitReady(page, 60000));
    marks.push({ ...(await page.evaluate(() => window.vantrel.marks || {})), "first frame": times[times.length - 1] });
    glCalls.push(await page.evaluate(() => window.__glCalls || {}));
    await page.waitForTimeout(200);
    memories.push(await page.evaluate(() => (window.Module && window.Module.HEAP8 ? window.Module.HEAP8.length : 0)));
    // Level 1 on screen: the intervals between the page's animation frames over three seconds.
    if (!asJson) p95s.push(await page.evaluate(() => new Promise((resolve) => {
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
  const sum = (key) => files.reduce((n, f) => n + f[key], 0);
  const first = median(times);
  const bare = median(bareTimes);
  const calls = glCalls[0] || {};
  if (asJson) {
    console.log(JSON.stringify({
      loads: times.length,
      first_frame_ms: first,
      bare_first_frame_ms: bare,
      first_frame_vs_bare: bare ? first / bare : null,
      get_extension_calls: calls.getExtension || 0,
      check_framebuffer_calls: calls.checkFramebufferStatus || 0,
      download_files: files.length,
      download_gzip_kib: sum("gzip") / 1024,
      download_brotli_kib: sum("brotli") / 1024,
    }));
    process.exit(0);
  }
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
  if (bare) console.log(`bare Emscripten SDL2 page, navigation to its cleared frame: median ${bare.toFixed(0)} ms; ` +
                       `the game takes ${(first / bare).toFixed(2)}x`);
  console.log(`WebGL calls at start: ${JSON.stringify(calls)}`);
  console.log(`total of the files downloaded, gzip -9: ${(sum("gzip") / 1024).toFixed(1)} KiB, brotli: ${(sum("brotli") / 1024).toFixed(1)} KiB`);
  console.log(`navigation to first interactive frame: median ${first.toFixed(0)} ms over ${times.length} loads ` +
              `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)})`);
  // Each step of the start, as the median time since navigation over the loads.
  const steps = ["glue", "runtime", "main", "window", "scene", "session"];
  const medianOf = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log("  steps (median ms since navigation): " +
              steps.filter((s) => marks.every((m) => s in m)).map((s) => `${s} ${medianOf(marks.map((m) => m[s])).toFixed(0)}`)
                .concat([`first frame ${first.toFixed(0)}`]).join(", "));
  if (compareMarks.length) {
    // Each step since navigation and since the step before, median over the loads: the other page, then this one.
    const rows = [["other", compareMarks], ["this", marks]];
    const all = steps.concat(["first frame"]);
    for (const [name, list] of rows) {
      const shown = all.filter((s) => list.every((m) => s in m));
      console.log(`  ${name.padEnd(5)} ` + shown.map((s, k) => {
        const at = medianOf(list.map((m) => m[s]));
        const since = k ? ` (+${medianOf(list.map((m) => m[s] - m[shown[k - 1]])).toFixed(0)})` : "";
        return `${s} ${at.toFixed(0)}${since}`;
      }).join(", ") + (bare ? `; ${(medianOf(list.map((m) => m["first frame"])) / bare).toFixed(2)}x bare` : ""));
    }
  }
  p95s.sort((a, b) => a - b);
  console.log(`level 1 frame interval p95: median ${p95s[Math.floor(p95s.length / 2)].toFixed(1)} ms over ${p95s.length} loads`);
  memories.sort((a, b) => a - b);
  console.log(`WebAssembly memory once running: ${(memories[memories.length - 1] / (1024 * 1024)).toFixed(1)} MiB`);
} finally {
  await session.close();
  if (bareServer) await new Promise((resolve) => bareServer.close(resolve));
  if (compareServer) await new Promise((resolve) => compareServer.close(resolve));
}
