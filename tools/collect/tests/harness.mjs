// Shared pieces of the collector's Node tests: the built programs, a collector on a free port with a
// database of its own, and running the game headless.
import { spawn, execFile, execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..", "..");
export const buildDir = path.resolve(process.env.VANTREL_BUILD || path.join(repoRoot, "build", "dev"));
export const collectBin = path.join(buildDir, "tools", "collect", "vantrel-collect");
export const gameBin = path.join(buildDir, "app", "vantrel");
export const levelsBin = path.join(buildDir, "tools", "vantrel-levels");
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

// The device's zone the game is run in, so its tz is known.
export const GAME_TZ = "America/Santiago";
const gameEnv = (date) => ({
  ...process.env, TZ: GAME_TZ, VANTREL_ASSETS: path.join(buildDir, "assets"), ...(date ? { VANTREL_TODAY: date } : {}),
});

export function playGame(dataDir, levels, collector) {
  const args = ["--headless", "--autoplay", String(levels), "--data-dir", dataDir];
  if (collector) args.push("--collector", collector);
  return execFileSync(gameBin, args, { stdio: "pipe", env: gameEnv() });
}

// The day's level of `date` won after one hint, so hint_used and streak_changed are sent besides the
// level's start and finish. The winning line comes from the level tool's solver.
export function dailyScript(date) {
  const file = path.join(tempDir("daily"), `daily-${date}.level`);
  execFileSync(levelsBin, ["daily", "--date", date, "--out", file], { stdio: "pipe" });
  const moves = execFileSync(levelsBin, ["solve", file], { encoding: "utf8" }).trim();
  assert.match(moves, /^[LRUD]( [LRUD])*$/, "the day's level can be won");
  return `hint ${moves}`;
}

export function playDaily(dataDir, date, collector) {
  const args = ["--headless", "--daily", date, "--script", dailyScript(date), "--json", "--data-dir", dataDir];
  if (collector) args.push("--collector", collector);
  const out = execFileSync(gameBin, args, { encoding: "utf8", env: gameEnv(date) });
  assert.equal(JSON.parse(out.trim().split("\n").pop()).result, "win", "the day's level was won");
  return out;
}

// The same games without blocking, for a server of the test's own in this process.
const execFileAsync = promisify(execFile);
export async function playGameAsync(dataDir, levels, collector) {
  await execFileAsync(gameBin, ["--headless", "--autoplay", String(levels), "--data-dir", dataDir, "--collector", collector],
    { env: gameEnv() });
}
export async function playDailyAsync(dataDir, date, collector) {
  await execFileAsync(gameBin, ["--headless", "--daily", date, "--script", dailyScript(date), "--data-dir", dataDir,
    "--collector", collector], { env: gameEnv(date) });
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
