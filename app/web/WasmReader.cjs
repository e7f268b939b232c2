// A cursor over a wasm file's bytes, for the build's and the measurements' own small readers: where
// it stands (`at`, past the 8-byte header to begin with) and the unsigned LEB128 numbers the format
// writes its counts and sizes in.
"use strict";

class WasmReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 8;
  }
  // The file starts with the wasm magic number.
  isWasm() {
    return this.bytes.length >= 8 && this.bytes.readUInt32LE(0) === 0x6d736100;
  }
  leb() {
    let value = 0, shift = 0, byte;
    do {
      byte = this.bytes[this.at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  }
}

module.exports = { WasmReader };
