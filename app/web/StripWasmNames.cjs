// Copies a wasm file without its "name" section (the functions' names), byte for byte otherwise: a
// rewrite by the optimiser would undo the instruction-level packing of its last optimising run.
// Usage: node StripWasmNames.cjs IN OUT
"use strict";
const fs = require("fs");
const [input, output] = process.argv.slice(2);
const wasm = fs.readFileSync(input);
if (wasm.readUInt32LE(0) !== 0x6d736100) {
  console.error(`StripWasmNames: ${input} is not a wasm file`);
  process.exit(1);
}
let at = 8;
const leb = () => {
  let value = 0, shift = 0, byte;
  do {
    byte = wasm[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return value;
};
const kept = [wasm.subarray(0, 8)];
while (at < wasm.length) {
  const start = at;
  const id = wasm[at++];
  const size = leb();
  const end = at + size;
  if (end > wasm.length) {
    console.error(`StripWasmNames: ${input} ends inside a section`);
    process.exit(1);
  }
  let drop = false;
  if (id === 0) {
    const length = leb();
    drop = wasm.toString("utf8", at, at + length) === "name";
  }
  if (!drop) kept.push(wasm.subarray(start, end));
  at = end;
}
fs.writeFileSync(output, Buffer.concat(kept));
