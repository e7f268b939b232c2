#!/usr/bin/env node
// Where the browser download's bytes are: every file of the page raw, gzip and brotli; the wasm by
// section; its code by origin (engine, game, SDL2, Bullet, nlohmann::json, libc++, libc, ...) and by
// kind (component registration, static constructors, the C++ demangler, SDL's software blitters);
// and its largest functions. Function names come from the symbol map the browser build writes next
// to the game (build/web/app/web/vantrel.js.symbols). A measurement: it prints figures, asserts nothing.
// Usage: node web/tests/size.mjs [BUILD_DIR] [TOP]   (defaults: build/web 25)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";

const { WasmReader } = createRequire(import.meta.url)("../../app/web/WasmReader.cjs");

const build = path.resolve(process.argv[2] || "build/web");
const top = Number(process.argv[3] || 25);
const site = path.join(build, "site");
const kb = (n) => (n / 1024).toFixed(1).padStart(8);
const gzip = (b) => zlib.gzipSync(b, { level: 9 }).length;
const brotli = (b) =>
  zlib.brotliCompressSync(b, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length },
  }).length;

// The files the game's page downloads before its first frame, then the editor's page.
const groups = [
  ["game page", ["index.html", "page.css", "page.js", "vantrel.js", "vantrel.wasm", "vantrel.data"]],
  ["editor page", ["editor.html", "editor.css", "editor.js", "editor-worker.js", "levels.js", "levels.wasm"]],
];
console.log("file                       raw     gzip   brotli  (KB)");
for (const [title, names] of groups) {
  const sum = [0, 0, 0];
  for (const name of names) {
    const file = path.join(site, name);
    if (!fs.existsSync(file)) continue;
    const raw = fs.readFileSync(file);
    const sizes = [raw.length, gzip(raw), brotli(raw)];
    sizes.forEach((s, i) => (sum[i] += s));
    console.log(`  ${name.padEnd(20)} ${sizes.map(kb).join(" ")}`);
  }
  console.log(`${(title + " total").padEnd(22)} ${sum.map(kb).join(" ")}`);
}

// The wasm's sections and the body size of each function.
const wasm = fs.readFileSync(path.join(site, "vantrel.wasm"));
const r = new WasmReader(wasm);
const leb = () => r.leb();
const SECTION = ["custom", "type", "import", "function", "table", "memory", "global", "export", "start", "element",
                 "code", "data", "data count"];
const sections = [];
let importedFunctions = 0;
const bodies = [];
while (r.at < wasm.length) {
  const id = wasm[r.at++];
  const size = leb();
  const start = r.at;
  sections.push({ name: SECTION[id] || `section ${id}`, size, bytes: wasm.subarray(start, start + size) });
  if (id === 2) {
    for (let n = leb(); n > 0; --n) {
      for (let part = 0; part < 2; ++part) { // module and field names
        const length = leb();
        r.at += length;
      }
      const kind = wasm[r.at++];
      if (kind === 0) { leb(); ++importedFunctions; }
      else if (kind === 1) { r.at++; const flags = leb(); leb(); if (flags & 1) leb(); }
      else if (kind === 2) { const flags = leb(); leb(); if (flags & 1) leb(); }
      else if (kind === 3) { r.at += 2; }
    }
  } else if (id === 10) {
    for (let n = leb(); n > 0; --n) {
      const bodySize = leb();
      bodies.push({ start: r.at, size: bodySize });
      r.at += bodySize;
    }
  }
  r.at = start + size;
}
console.log("\nvantrel.wasm by section      raw     gzip");
for (const s of sections) console.log(`  ${s.name.padEnd(22)} ${kb(s.size)} ${kb(gzip(s.bytes))}`);

const symbolsFile = path.join(build, "app/web/vantrel.js.symbols");
if (!fs.existsSync(symbolsFile)) {
  console.log(`\nno symbol map (${symbolsFile}): rebuild with scripts/build-web for the breakdown by origin`);
  process.exit(0);
}
const names = new Map();
for (const line of fs.readFileSync(symbolsFile, "utf8").split("\n")) {
  const colon = line.indexOf(":");
  if (colon > 0)
    names.set(Number(line.slice(0, colon)),
              line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
}

// C functions (no namespace to tell where they come from) are looked up in the libraries' archives.
const archiveOf = new Map();
const prefixFile = path.join(build, "CMakeCache.txt");
const prefix = (/^VANTREL_WEB_PREFIX:PATH=(.*)$/m.exec(fs.existsSync(prefixFile) ? fs.readFileSync(prefixFile, "utf8") : "") || [])[1];
for (const [origin, archive] of [["SDL2", "libSDL2.a"], ["Bullet", "libBulletCollision.a"], ["Bullet", "libBulletDynamics.a"],
                                 ["Bullet", "libLinearMath.a"]]) {
  if (!prefix) break;
  try {
    const out = execFileSync("llvm-nm", ["--defined-only", "--just-symbol-name", "-C", path.join(prefix, "lib", archive)],
                             { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], maxBuffer: 64 << 20 });
    for (const symbol of out.split("\n")) if (symbol && !symbol.endsWith(":")) archiveOf.set(symbol, origin);
  } catch {
    // No llvm-nm: C functions of the libraries count as "C, other".
  }
}

function origin(name) {
  const bare = name.replace(/\(.*$/, "");
  if (archiveOf.has(name) || archiveOf.has(bare)) return archiveOf.get(name) || archiveOf.get(bare);
  if (/^(SDL_|Emscripten_|EMSCRIPTEN_|SDL)/.test(name)) return "SDL2";
  if (/^(bt|Bt)|\bbt[A-Z]\w+::/.test(name)) return "Bullet";
  if (/^(__cxa_demangle|\(anonymous namespace\)::itanium_demangle|.*itanium_demangle)/.test(name)) return "C++ demangler";
  if (name.includes("nlohmann::")) return "nlohmann::json";
  if (/^(Vantrel|Pellomar)::|^std::__2::[\w:]+<(Vantrel|Pellomar)::/.test(name)) return "game";
  if (/Platform::/.test(name)) return "engine";
  if (/(Vantrel|Pellomar)::/.test(name)) return "game";
  if (/^(std::|__cxa|__cxxabiv1|operator new|operator delete|__gxx|vtable|typeinfo)/.test(name)) return "libc++";
  if (/^(glm::)/.test(name)) return "glm";
  if (/^(stbtt|stbi|stb_)/.test(name)) return "stb";
  if (name.includes("::")) return "C++, other";
  return "C, other";
}

// Kinds that cut across origins.
function kind(name) {
  if (/ComponentRegistry::Register<|Reflector::|InjectErased|__function::__func<.*Register</.test(name)) return "component registration";
  if (/^__cxx_global_var_init|^_GLOBAL__sub_I_|__wasm_call_ctors/.test(name)) return "static constructors";
  if (/demangle/.test(name)) return "C++ demangler";
  if (/^SDL_(Blit|SoftStretch|LowerBlit|UpperBlit|FillRect|ConvertPixels|ConvertSurface)|^Blit|^SDL_Blit|_Blit|Blit\d|BlitRGB|BlitNto|Blit_/.test(name)) return "SDL software blitters";
  if (/__cxa_throw|__cxa_allocate_exception|__cxa_begin_catch|typeinfo|__dynamic_cast|type_info/.test(name)) return "exceptions/RTTI";
  return null;
}

const byOrigin = new Map();
const byKind = new Map();
const functions = [];
let total = 0;
bodies.forEach((body, i) => {
  const name = names.get(importedFunctions + i) || `function ${importedFunctions + i}`;
  const bytes = wasm.subarray(body.start, body.start + body.size);
  const add = (map, key) => {
    const entry = map.get(key) || { size: 0, count: 0, parts: [] };
    entry.size += body.size;
    entry.count += 1;
    entry.parts.push(bytes);
    map.set(key, entry);
  };
  add(byOrigin, origin(name));
  const k = kind(name);
  if (k) add(byKind, k);
  functions.push({ name, size: body.size });
  total += body.size;
});
const table = (title, map) => {
  console.log(`\n${title.padEnd(28)}  raw     gzip  functions`);
  for (const [key, e] of [...map].sort((a, b) => b[1].size - a[1].size))
    console.log(`  ${key.padEnd(24)} ${kb(e.size)} ${kb(gzip(Buffer.concat(e.parts)))} ${String(e.count).padStart(9)}`);
};
table("code by origin", byOrigin);
console.log(`  ${"all code".padEnd(24)} ${kb(total)}`);
table("code by kind (across origins)", byKind);
console.log(`\nlargest functions (raw KB)`);
functions.sort((a, b) => b.size - a.size);
for (const f of functions.slice(0, top)) console.log(`  ${kb(f.size)}  ${f.name.length > 110 ? f.name.slice(0, 107) + "..." : f.name}`);
