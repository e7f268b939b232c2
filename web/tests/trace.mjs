#!/usr/bin/env node
// Where a fresh load's time goes before the first interactive frame: one load of the page in a new
// context with Chromium's performance trace on (CDP Tracing), summed by kind of work on the page's
// main thread (script compile and run, WebAssembly compile, GL calls waiting, layout, paint, idle
// waiting for the network) up to the frame, beside the page's own marks. A measurement: it prints
// figures and asserts nothing. --out FILE also keeps the raw trace (chrome://tracing or Perfetto
// open it).
// The trace itself slows the page's download and compile a great deal: read the main thread's share,
// not the times since navigation, against measure.mjs.
// Usage: node web/tests/trace.mjs [--out FILE]
import fs from "node:fs";
import { openBrowser, waitReady } from "./browser.mjs";

const args = process.argv.slice(2);
const outAt = args.indexOf("--out");
const outFile = outAt >= 0 ? args[outAt + 1] : null;
const session = await openBrowser();
try {
  const context = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", {
    categories: "toplevel,devtools.timeline,v8.wasm,blink.user_timing,loading,gpu",
    transferMode: "ReportEvents",
  });
  await page.goto(session.url);
  const readyAt = await waitReady(page, 60000);
  const marks = await page.evaluate(() => window.vantrel.marks || {});
  await cdp.send("Tracing.end");
  await done;
  if (outFile) fs.writeFileSync(outFile, JSON.stringify({ traceEvents: events }));

  // The renderer's main thread: the one that ran the page's scripts.
  const main = events.find((e) => e.name === "thread_name" && e.args && e.args.name === "CrRendererMain" &&
                            events.some((f) => f.pid === e.pid && f.tid === e.tid && f.name === "EvaluateScript"));
  const start = events.filter((e) => main && e.pid === main.pid && e.name === "navigationStart").map((e) => e.ts)
    .sort((a, b) => a - b)[0] ?? Math.min(...events.filter((e) => e.ts > 0).map((e) => e.ts));
  const end = start + readyAt * 1000;
  // Top-level tasks on the main thread, and the named work inside them, clipped to the first frame.
  const onMain = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.ts < end);
  const sums = new Map();
  const add = (name, dur) => sums.set(name, (sums.get(name) || 0) + dur);
  let busy = 0;
  for (const e of onMain) {
    const dur = Math.max(0, Math.min(e.ts + (e.dur || 0), end) - Math.max(e.ts, start));
    if (e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask") busy += dur;
    else add(e.name, dur);
  }
  const ms = (us) => (us / 1000).toFixed(1).padStart(7);
  console.log(`first interactive frame ${readyAt.toFixed(0)} ms after navigation; the main thread was busy ${ms(busy).trim()} ms of it`);
  console.log("page marks (ms since navigation): " + Object.entries(marks).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(", "));
  console.log("named work on the main thread up to the frame (ms, nested work counts in its parent too):");
  for (const [name, dur] of [...sums].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${ms(dur)}  ${name}`);
  // WebAssembly compilation happens off the main thread when streamed.
  const wasm = events.filter((e) => /wasm/i.test(e.name) && e.ph === "X" && e.ts < end);
  const wasmSums = new Map();
  for (const e of wasm) wasmSums.set(e.name, (wasmSums.get(e.name) || 0) + (e.dur || 0));
  console.log("WebAssembly work on any thread up to the frame (ms):");
  for (const [name, dur] of [...wasmSums].sort((a, b) => b[1] - a[1]).slice(0, 10)) console.log(`  ${ms(dur)}  ${name}`);
  await context.close();
} finally {
  await session.close();
}
