// The live verdict off the page's thread: the level module (levels.wasm, compiled once by the page and
// handed over) judges each drawing it is sent. The page replaces a busy worker rather than queueing, so
// a worker only ever judges the latest drawing.
"use strict";
importScripts("levels.js");

let ready = null;

self.onmessage = (event) => {
  const message = event.data;
  if (message.module) {
    ready = VantrelLevels({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(message.module, imports).then((instance) => done(instance));
        return {};
      },
      print() {},
      printErr() {},
    });
    return;
  }
  ready.then((levels) => {
    const started = performance.now();
    const reply = levels.ccall("levels_verdict", "string", ["string", "number"], [message.doc, message.maxStates || 0]);
    self.postMessage({ id: message.id, verdict: JSON.parse(reply), workerMs: performance.now() - started });
  });
};
