// Shared pieces of the collector's Node tests: the built programs, a collector on a free port with a
// database of its own, and running the game headless.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..", "..");
export const buildDir = path.resolve(process.env.VANTREL_BUILD || path.join(repoRoot, "build", "dev"));
export const collectBin = path.join(buildDir, "tools", "collect", "vantrel-collect");
export const gameBin = path.join(buildDir, "app", "vantrel");
export const outputDir = path.join(buildDir, "collect-test-output");

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `vantrel-${name}-`));
}

export async function startCollector(db, extra = []) {
  const child = spawn(collectBin, ["serve", "--port", "0", "--db", db, "--quiet", ...extra], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/listening on http:\/\/[^:]+:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
    child.on("exit", (code) => reject(new Error(`vantrel-collect ended early (${code})`)));
  });
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    async health() {
      return (await fetch(`http://127.0.0.1:${port}/health`)).json();
    },
    async stop() {
      const done = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await done;
    },
  };
}

export function report(db, out) {
  execFileSync(collectBin, ["report", "--db", db, "--out", out], { stdio: "pipe" });
  return fs.readFileSync(out, "utf8");
}

export function playGame(dataDir, levels, collector) {
  const args = ["--headless", "--autoplay", String(levels), "--data-dir", dataDir];
  if (collector) args.push("--collector", collector);
  return execFileSync(gameBin, args, { stdio: "pipe", env: { ...process.env, VANTREL_ASSETS: path.join(buildDir, "assets") } });
}

// The events waiting in the game's journal, oldest first.
export function journalEvents(dataDir) {
  const text = fs.readFileSync(path.join(dataDir, "analytics-queue.journal"), "utf8");
  let cut = 0;
  const events = new Map();
  for (const line of text.split("\n")) {
    const m = line.match(/^E (\d+) (.*)$/);
    if (m) events.set(Number(m[1]), JSON.parse(m[2]));
    const c = line.match(/^C (\d+) /);
    if (c) cut = Math.max(cut, Number(c[1]));
  }
  return [...events].filter(([seq]) => seq > cut).map(([, e]) => e);
}
