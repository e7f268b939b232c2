#!/usr/bin/env node
// How long the page takes to make a day's level, in headless Chromium: each weekday of a few weeks,
// the first call of the page (which also reads the catalogue's levels to avoid them) apart from the
// rest. A measurement, not a test: it prints figures and asserts nothing.
// Usage: node web/tests/daily-timing.mjs [WEEKS]   (default 4)
import { openBrowser, waitReady } from "./browser.mjs";

const weeks = Number(process.argv[2] || 4);
const session = await openBrowser();
try {
  const page = await session.context.newPage();
  await page.goto(session.url);
  await waitReady(page);
  const make = (d) => page.evaluate((x) => JSON.parse(window.Module.ccall("vantrel_daily", "string", ["string"], [x])), d);
  const names = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
  const byDay = names.map(() => []);
  const start = Date.UTC(2027, 0, 4);
  let first = null;
  for (let w = 0; w < weeks; ++w)
    for (let d = 0; d < 7; ++d) {
      const date = new Date(start + (w * 7 + d) * 86400000).toISOString().slice(0, 10);
      const r = await make(date);
      if (first === null) first = r.ms;
      else byDay[d].push(r.ms);
    }
  console.log(`first call (catalogue read too): ${first.toFixed(1)} ms`);
  for (let d = 0; d < 7; ++d) {
    const v = byDay[d].sort((a, b) => a - b);
    if (!v.length) continue;
    console.log(`${names[d]}: median ${v[Math.floor(v.length / 2)].toFixed(1)} ms, max ${v[v.length - 1].toFixed(1)} ms (${v.length} days)`);
  }
} finally {
  await session.close();
}
