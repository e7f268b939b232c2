#!/usr/bin/env node
// Every speed, memory and size goal in one table: figure, goal, measured median, met or not. Each row
// says how its figure is taken: a Google Benchmark program's benchmark (its time or a counter), whole
// processes timed side by side, a browser measurement, or files' compressed size. A row whose program,
// benchmark or build output does not exist prints "missing"; one that ran but failed prints why.
// Run through scripts/bench, which builds the release benchmarks first.
// Usage: node bench/figures.mjs [--build DIR] [--repetitions N] [--only TEXT] [--json]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const build = path.resolve(root, option("--build", "build/release"));
const webSite = path.resolve(root, option("--web", "build/web/site"));
const repetitions = Math.max(1, Number(option("--repetitions", "3")));
const only = option("--only", "");
const asJson = args.includes("--json");

// How a figure is taken. Google Benchmark: program (under the build's bench/), benchmark name as it
// prints it, and what to read: "time" (real time), "cpu" or a counter's name; unit is the figure's own.
const bench = (program, name, value = "time", unit = "ms") => ({ kind: "bench", program, name, value, unit });
// The same in a process of its own, for a figure that other benchmarks' leftovers would change (a heap).
const benchAlone = (...a) => ({ ...bench(...a), alone: true });
const groupOf = (how) => (how.alone ? `${how.program}#${bare(how.name)}` : how.program);
// Whole processes, alternated round by round and timed from fork to exit (bench/process/time_processes):
// "ms" reads the first command's median wall time, "x" the first over the second, "cpu x" the same in
// CPU time, "cpu ms" the first's median CPU time, "MiB" the first's peak resident set. CPU time holds
// steadier than wall time on a busy machine. A command's first word is a path under the build or an
// absolute path; @LEVEL64, @LEVEL_SMALL and @DATA stand for the fixtures made below.
const processes = (value, ...commands) => ({ kind: "processes", value, commands });
// The page in headless Chromium (web/tests/measure.mjs --json): one of the figures it reports.
const browser = (value, unit) => ({ kind: "browser", value, unit });

// figure, goal (comparison, number, unit), how. One line each.
const ROWS = [
  ["logic frame 15x15", "< 0.2 ms", bench("bench_game", "BM_PlayFrame15x15")],
  ["logic frame 30x30", "< 1 ms", bench("bench_game", "BM_PlayFrame30x30")],
  ["longest logic frame of play, 64x64", "< 5 ms",
   bench("bench_game", "BM_PlaySwipes64x64/iterations:12", "frame_max_ms")],
  ["live-field search, its share of a frame 15x15", "< 0.05 ms",
   bench("bench_win_search", "BM_WatchSlice15x15/iterations:3", "slice_mean_ms")],
  ["live-field search, longest slice 15x15", "report ms",
   bench("bench_win_search", "BM_WatchSlice15x15/iterations:3", "slice_max_cpu_ms")],
  ["game heap on a 15x15 level", "<= 20 MiB", benchAlone("bench_game", "BM_HeapOnLevel15x15", "heap_MiB", "MiB")],
  ["level load 15x15", "< 2 ms", bench("bench_game", "BM_LoadLevel15x15")],
  ["level teardown 15x15", "< 1 ms", bench("bench_game", "BM_TeardownLevel15x15")],
  ["level load 30x30", "< 10 ms", bench("bench_game", "BM_LoadLevel30x30")],
  ["level load 64x64", "< 60 ms", bench("bench_game", "BM_LoadLevel64x64")],
  ["draw calls, 15x15 frame", "<= 30", bench("bench_screen", "PlayFrame15x15/msaa:4", "draw_calls", "")],
  ["triangles, 15x15 frame", "<= 80000", bench("bench_screen", "PlayFrame15x15/msaa:4", "triangles", "")],
  ["solver, catalogue", "report states/s",
   bench("bench_solver", "BM_SolveCatalogue", "states_per_s", "states/s")],
  ["solver peak memory, unsolvable 64x64", "<= 512 MiB", processes("MiB", "tools/vantrel-levels solve @LEVEL64")],
  ["solver, unsolvable 64x64 (whole process)", "<= 60000 ms",
   processes("ms", "tools/vantrel-levels solve @LEVEL64")],
  ["small solve vs /bin/true (whole processes)", "<= 1.1 x",
   processes("x", "tools/vantrel-levels solve @LEVEL_SMALL", "/bin/true")],
  ["collector events into SQLite over HTTP (64 clients, 50-event posts)", ">= 20000 events/s",
   bench("bench_collect", "BM_Collector64ConcurrentClients/0/50/iterations:5/real_time", "events_per_s", "events/s")],
  ["collector events into PostgreSQL over HTTP (64 clients, 50-event posts)", ">= 20000 events/s",
   bench("bench_collect", "BM_Collector64ConcurrentClients/1/50/iterations:5/real_time", "events_per_s", "events/s")],
  ["collector new client p99, 2000 idle + 1000 slow connections", "<= 50 ms",
   bench("bench_collect", "BM_CollectorNewClientWhile2000IdleAnd1000Slow/iterations:1000/real_time", "p99_ms")],
  ["collector p99, 64 concurrent clients, 10-event posts, SQLite", "< 100 ms",
   bench("bench_collect", "BM_Collector64ConcurrentClients/0/10/iterations:5/real_time", "p99_ms")],
  ["collector p99, 64 concurrent clients, 10-event posts, PostgreSQL", "< 100 ms",
   bench("bench_collect", "BM_Collector64ConcurrentClients/1/10/iterations:5/real_time", "p99_ms")],
  ["collector p99, 64 concurrent clients, 50-event posts, SQLite", "< 100 ms",
   bench("bench_collect", "BM_Collector64ConcurrentClients/0/50/iterations:5/real_time", "p99_ms")],
  ["collector p99, 64 concurrent clients, 50-event posts, PostgreSQL", "< 100 ms",
   bench("bench_collect", "BM_Collector64ConcurrentClients/1/50/iterations:5/real_time", "p99_ms")],
  ["collector report of 1,000,000 events, SQLite", "< 10000 ms",
   bench("bench_collect", "BM_ReportMillionEvents/0/iterations:1/real_time")],
  ["collector report of 1,000,000 events, SQLite, peak memory", "< 100 MB",
   bench("bench_collect", "BM_ReportMillionEvents/0/iterations:1/real_time", "peak_mb", "MB")],
  ["collector report of 1,000,000 events, PostgreSQL", "< 10000 ms",
   bench("bench_collect", "BM_ReportMillionEvents/1/iterations:1/real_time")],
  ["collector report of 1,000,000 events, PostgreSQL, peak memory", "< 100 MB",
   bench("bench_collect", "BM_ReportMillionEvents/1/iterations:1/real_time", "peak_mb", "MB")],
  ["headless start (whole process)", "<= 15 ms", processes("ms", "app/vantrel --headless --data-dir @DATA --autoplay 0")],
  ["headless start (whole process, CPU time)", "report ms",
   processes("cpu ms", "app/vantrel --headless --data-dir @DATA --autoplay 0")],
  ["native start to first frame vs bare SDL2+GL (whole processes)", "<= 1.5 x",
   processes("x", "app/vantrel --data-dir @DATA --quit-after-frames 1", "bench/process/bare_first_frame")],
  ["native start to first frame vs bare SDL2+GL (whole processes, CPU time)", "report x",
   processes("cpu x", "app/vantrel --data-dir @DATA --quit-after-frames 1", "bench/process/bare_first_frame")],
  ["native start to first frame (whole process)", "report ms",
   processes("ms", "app/vantrel --data-dir @DATA --quit-after-frames 1", "bench/process/bare_first_frame")],
  ["native start to first frame vs bare window (in process)", "report x",
   bench("bench_screen", "StartToFirstFrame/iterations:5/manual_time", "ratio", "x")],
  ["headless start to the first level (in process)", "report ms", bench("bench_game", "BM_HeadlessStartToFirstLevel")],
  ["browser: first interactive frame, fresh", "<= 500 ms", browser("first_frame_ms", "ms")],
  ["browser: first frame vs bare Emscripten SDL2 page", "<= 2 x", browser("first_frame_vs_bare", "x")],
  ["browser: getExtension calls at start (uses none)", "<= 0", browser("get_extension_calls", "")],
  ["browser: checkFramebufferStatus calls at start", "<= 0", browser("check_framebuffer_calls", "")],
  ["browser: game page download, gzip -9", "<= 450 KiB", browser("download_gzip_kib", "KiB")],
  ["browser: game page download, brotli", "<= 400 KiB", browser("download_brotli_kib", "KiB")],
];

// --- goals ---------------------------------------------------------------------------------------
function parseGoal(text) {
  const m = /^(<=|>=|<|>)\s*([\d.]+)\s*(.*)$/.exec(text);
  if (!m) return { report: true, unit: text.replace(/^report\s*/, ""), text };
  return { op: m[1], value: Number(m[2]), unit: m[3].trim(), text };
}
const met = (goal, v) =>
  goal.op === "<" ? v < goal.value : goal.op === "<=" ? v <= goal.value : goal.op === ">" ? v > goal.value : v >= goal.value;

// --- fixtures --------------------------------------------------------------------------------------
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-figures-"));
process.on("exit", () => fs.rmSync(scratch, { recursive: true, force: true }));
// A field of 2-hit-point blocks with a Hard block on every fifth diagonal, the start in the middle: no
// win exists, so a solver must search it all (or say it is too big).
function writeField(side) {
  const file = path.join(scratch, `field-${side}.level`);
  const rows = [];
  for (let r = 0; r < side; ++r) {
    const cells = [];
    for (let c = 0; c < side; ++c)
      cells.push(r === side >> 1 && c === side >> 1 ? "S2" : (r + c) % 5 === 0 ? "X" : "2");
    rows.push(cells.join(" "));
  }
  fs.writeFileSync(file, `name: Field ${side}x${side}\n${rows.join("\n")}\n`);
  return file;
}
const fixtures = {
  "@LEVEL64": () => writeField(64),
  "@LEVEL_SMALL": () => path.join(root, "assets/levels/ordered", fs.readdirSync(path.join(root, "assets/levels/ordered")).sort()[0]),
  "@DATA": () => {
    const dir = path.join(scratch, "data");
    fs.mkdirSync(dir, { recursive: true });
    return dir;
  },
};
const made = {};
const fixture = (word) => (word in fixtures ? (made[word] ??= fixtures[word]()) : word);

// --- Google Benchmark ------------------------------------------------------------------------------
const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
// A benchmark's name without the suffixes the library adds, so a row may name either form.
const bare = (name) => name.replace(/\/(iterations:\d+|repeats:\d+|real_time|manual_time|process_time|min_time:[\d.]+s?)/g, "");
const benchRuns = {};  // program -> { runs by name, error }
function runBenchPrograms(rows) {
  const byProgram = {};
  for (const [, , how] of rows) if (how.kind === "bench") (byProgram[groupOf(how)] ??= new Set()).add(bare(how.name));
  for (const [group, names] of Object.entries(byProgram)) {
    const program = group.split("#")[0];
    const exe = path.join(build, "bench", program);
    if (!fs.existsSync(exe)) {
      benchRuns[group] = { missing: true };
      continue;
    }
    const out = path.join(scratch, group.replace(/[^A-Za-z0-9_]/g, "_") + ".json");
    const filter = `^(${[...names].map(escape).join("|")})(/|$)`;
    process.stderr.write(`figures: ${program} ${[...names].join(", ")}\n`);
    const r = spawnSync(exe, [`--benchmark_filter=${filter}`, `--benchmark_repetitions=${repetitions}`,
                              "--benchmark_report_aggregates_only=true", `--benchmark_out=${out}`,
                              "--benchmark_out_format=json"],
                        { stdio: ["ignore", "ignore", "pipe"], encoding: "utf8", maxBuffer: 64 << 20 });
    const result = { runs: {} };
    if (fs.existsSync(out)) {
      // The library writes NaN and inf for a counter's spread, which JSON has no word for.
      const text = fs.readFileSync(out, "utf8").replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ": null");
      for (const b of JSON.parse(text).benchmarks || []) {
        const key = bare(b.run_name || b.name);
        // One repetition reports no aggregates: its run is the median.
        if (b.run_type === "aggregate" && b.aggregate_name !== "median") continue;
        if (b.run_type === "aggregate" || !(key in result.runs)) result.runs[key] = b;
      }
    }
    if (r.status !== 0) result.error = `exit ${r.status ?? r.signal}: ${(r.stderr || "").trim().split("\n").pop()}`;
    benchRuns[group] = result;
  }
}
const TIME_SCALE = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
function benchFigure(how) {
  const program = benchRuns[groupOf(how)];
  if (!program || program.missing) return { missing: `no ${how.program}` };
  const b = program.runs[bare(how.name)];
  if (!b) return program.error ? { failed: program.error } : { missing: `no ${how.name}` };
  if (b.error_occurred) return { failed: b.error_message || "skipped" };
  if (how.value === "time" || how.value === "cpu") {
    const t = how.value === "time" ? b.real_time : b.cpu_time;
    return { value: (t * TIME_SCALE[b.time_unit || "ns"]) / TIME_SCALE[how.unit] };
  }
  if (!(how.value in b)) return { missing: `no counter ${how.value}` };
  return { value: b[how.value] };
}

// --- whole processes -------------------------------------------------------------------------------
const processRuns = {};
function processFigure(how) {
  const timer = path.join(build, "bench/process/time_processes");
  if (!fs.existsSync(timer)) return { missing: "no bench/process/time_processes" };
  const argv = [];
  for (const command of how.commands) {
    const words = command.split(" ").map(fixture);
    words[0] = path.isAbsolute(words[0]) ? words[0] : path.join(build, words[0]);
    if (!fs.existsSync(words[0])) return { missing: `no ${path.relative(build, words[0])}` };
    argv.push("--", ...words);
  }
  const key = JSON.stringify(argv);
  if (!processRuns[key]) {
    // A start as the player meets it: one run first to warm the file cache and write the data folder.
    const rounds = how.value === "MiB" || how.commands[0].includes("@LEVEL64") ? 1 : 10 * repetitions;
    process.stderr.write(`figures: timing ${how.commands.join(" vs ")} (${rounds} rounds)\n`);
    // The level tools answer 1 (no win) and 3 (too big to decide) as well as 0.
    const r = spawnSync(timer, ["--rounds", String(rounds), "--warmup", rounds > 1 ? "1" : "0", "--accept", "0,1,3",
                                "--timeout-ms", "120000", ...argv],
                        { encoding: "utf8", maxBuffer: 16 << 20 });
    try {
      processRuns[key] = JSON.parse(r.stdout);
    } catch {
      processRuns[key] = { error: (r.stderr || `exit ${r.status}`).trim().split("\n").pop() };
    }
  }
  const run = processRuns[key];
  if (run.error) return { failed: run.error };
  const [first, second] = run.commands;
  const bad = run.commands.find((c) => c.failed);
  if (bad) return { failed: `${path.basename(bad.command[0])}: ${bad.failed}` };
  if (how.value === "ms") return { value: first.wall_ms };
  if (how.value === "MiB") return { value: first.max_rss_kib / 1024 };
  if (how.value === "x") return { value: first.wall_ms / second.wall_ms, note: `${first.wall_ms.toFixed(1)} vs ${second.wall_ms.toFixed(1)} ms` };
  if (how.value === "cpu x") return { value: first.cpu_ms / second.cpu_ms, note: `${first.cpu_ms.toFixed(1)} vs ${second.cpu_ms.toFixed(1)} ms` };
  if (how.value === "cpu ms") return { value: first.cpu_ms };
  return { failed: `unknown value ${how.value}` };
}

// --- browser ---------------------------------------------------------------------------------------
let browserRun;
function browserFigure(how) {
  if (!browserRun) {
    if (!fs.existsSync(path.join(webSite, "index.html"))) browserRun = { missing: "no browser build (scripts/build-web)" };
    else if (!fs.existsSync(path.join(root, "web/node_modules/playwright-core"))) browserRun = { missing: "no playwright-core (scripts/test-web)" };
    else {
      process.stderr.write("figures: the page in headless Chromium\n");
      const r = spawnSync(process.execPath, [path.join(root, "web/tests/measure.mjs"), String(Math.max(5, repetitions)), "--json"],
                          { cwd: root, encoding: "utf8", maxBuffer: 16 << 20,
                            env: { ...process.env, VANTREL_SITE: webSite } });
      try {
        browserRun = JSON.parse(r.stdout.trim().split("\n").pop());
      } catch {
        browserRun = { failed: (r.stderr || `exit ${r.status}`).trim().split("\n").pop() };
      }
    }
  }
  if (browserRun.missing || browserRun.failed) return browserRun;
  if (!(how.value in browserRun)) return { missing: `no ${how.value} in the browser's figures` };
  return { value: browserRun[how.value] };
}

// --- the table -------------------------------------------------------------------------------------
const rows = ROWS.filter(([figure]) => figure.includes(only));
runBenchPrograms(rows);
const results = [];
for (const [figure, goalText, how] of rows) {
  const goal = parseGoal(goalText);
  let r;
  try {
    r = how.kind === "bench" ? benchFigure(how) : how.kind === "processes" ? processFigure(how) : browserFigure(how);
  } catch (e) {
    r = { failed: String(e.message || e) };
  }
  let measured, verdict;
  if (r.missing) [measured, verdict] = ["missing", r.missing];
  else if (r.failed) [measured, verdict] = ["failed", r.failed];
  else {
    const unit = goal.unit || (how.unit ?? "");
    const v = r.value;
    const digits = Math.abs(v) >= 1000 ? 0 : Math.abs(v) >= 10 ? 1 : Math.abs(v) >= 1 ? 2 : 3;
    measured = `${v.toFixed(digits)}${unit ? " " + unit : ""}`;
    verdict = goal.report ? "-" : met(goal, v) ? "met" : "NOT met";
    if (r.note) verdict += ` (${r.note})`;
  }
  results.push({ figure, goal: goal.report ? "-" : goal.text, measured, verdict, value: r.value ?? null });
}

if (asJson) {
  console.log(JSON.stringify(results, null, 1));
} else {
  const width = (key, title) => Math.max(title.length, ...results.map((r) => r[key].length));
  const cols = [["figure", "figure"], ["goal", "goal"], ["measured", "median"], ["verdict", "met"]];
  const widths = cols.map(([key, title]) => width(key, title));
  const line = (cells) => "| " + cells.map((c, i) => c.padEnd(widths[i])).join(" | ") + " |";
  console.log(line(cols.map(([, title]) => title)));
  console.log("|" + widths.map((w) => "-".repeat(w + 2)).join("|") + "|");
  for (const r of results) console.log(line(cols.map(([key]) => r[key])));
  console.log(`\nmedians of ${repetitions} repetitions (whole processes: of ${10 * repetitions} rounds); ` +
              `LP_NUM_THREADS=${process.env.LP_NUM_THREADS ?? "unset"}; ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
}
