// Copies a wasm file without its "name" section (the functions' names), byte for byte otherwise: a
// rewrite by the optimiser would undo the instruction-level packing of its last optimising run.
// Usage: node StripWasmNames.cjs IN OUT
"use strict";
const fs = require("fs");
const [input, output] = process.argv.slice(2);
const { WasmReader } = require("./WasmReader.cjs");
const wasm = fs.readFileSync(input);
const r = new WasmReader(wasm);
if (!r.isWasm()) {
  console.error(`StripWasmNames: ${input} is not a wasm file`);
  process.exit(1);
}
const kept = [wasm.subarray(0, 8)];
while (r.at < wasm.length) {
  const start = r.at;
  const id = wasm[r.at++];
  const size = r.leb();
  const end = r.at + size;
  if (end > wasm.length) {
    console.error(`StripWasmNames: ${input} ends inside a section`);
    process.exit(1);
  }
  let drop = false;
  if (id === 0) {
    const length = r.leb();
    drop = wasm.toString("utf8", r.at, r.at + length) === "name";
  }
  if (!drop) kept.push(wasm.subarray(start, end));
  r.at = end;
}
fs.writeFileSync(output, Buffer.concat(kept));
