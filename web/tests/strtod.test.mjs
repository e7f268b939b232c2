// The browser build reads numbers with a strtod and strtof of its own instead of the C library's
// long double reader (src/platform/compat/BrowserStrtod.cpp): its cases (app/web/StrtodCheck.cpp),
// built beside the page by scripts/build-web, run under node.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { siteDir } from "./browser.mjs";

const check = path.join(siteDir, "..", "checks", "strtod-check.js");

test("the browser's strtod and strtof read numbers as the C standard says", { skip: !fs.existsSync(check) && `no ${check}` }, () => {
  const r = spawnSync(process.execPath, [check], { encoding: "utf8" });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  assert.match(r.stdout, /^0 of \d+ cases differ$/m);
});
