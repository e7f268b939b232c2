// The live verdict off the page's thread: the level module (levels.wasm, compiled once by the page and
// handed over) judges each drawing it is sent. The page replaces a busy worker rather than queueing, so
// a worker only ever judges the latest drawing. A search that gives up at the quick limit is told at
// once and then run again with room for the biggest levels the game ships. A solved level's grade
// follows its verdict as a message of its own, since the grader searches every state, and then the
// shipped levels that are the same puzzle (a signature of the whole state graph, then an exact check of
// each shipped level that shares it).
"use strict";
importScripts("levels.js");

const LIMITS = [250000, 2000000]; // states searched before the quick answer, then the full one
const GRADE_LIMIT = 1000000;      // the grader sees every state; past this a level gets no grade
// A field of 3-hit-point blocks that cannot be won (41,591 states): judged once when the worker starts,
// so the browser has its optimised code for the search ready before the first real drawing. A search
// that starts in the baseline code stays there to its end, three times slower.
const WARM_UP = JSON.stringify({ width: 5, height: 4, cells: [13, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3] });
let ready = null;
let shipped = [];     // shipped levels with a signature, from the page

// The shipped levels whose state graph is the drawing's: [{list, number, name}], none for a drawing too
// big to compare.
function samePuzzles(levels, doc) {
  const sign = JSON.parse(levels.ccall("levels_signature", "string", ["string", "number"], [doc, GRADE_LIMIT]));
  if (!sign.ok || sign.too_big) return [];
  const same = [];
  for (const level of shipped) {
    if (level.hash !== sign.hash || level.states !== sign.states || level.moves !== sign.moves) continue;
    const reply = JSON.parse(levels.ccall("levels_same", "string", ["string", "string", "number"], [doc, level.text, GRADE_LIMIT]));
    if (reply.ok && reply.same === true) same.push({ list: level.list, number: level.number, name: level.name });
  }
  return same;
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.module) {
    if (message.shipped)
      for (const list of ["ordered", "pool"])
        for (const level of message.shipped[list]) if (level.hash) shipped.push(Object.assign({ list }, level));
    ready = VantrelLevels({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(message.module, imports).then((instance) => done(instance));
        return {};
      },
      print() {},
      printErr() {},
    }).then((levels) => {
      // A build without the grader still judges; the page then shows no grade.
      levels.grader = JSON.parse(levels.ccall("levels_info", "string", [], [])).grader;
      // Twice: the second call runs once the optimised code is in place.
      for (let i = 0; i < 2; ++i) levels.ccall("levels_verdict", "string", ["string", "number"], [WARM_UP, 0]);
      return levels;
    });
    return;
  }
  // What the four swipes do from a position (the page keeps one worker for these alone).
  if (message.traps) {
    ready.then((levels) => self.postMessage({ trapsKey: message.key,
      reply: JSON.parse(levels.ccall("levels_moves", "string", ["string", "number"], [message.traps, message.limit])) }));
    return;
  }
  ready.then((levels) => {
    for (const limit of LIMITS) {
      const started = performance.now();
      const verdict = JSON.parse(levels.ccall("levels_verdict", "string", ["string", "number"], [message.doc, limit]));
      const deeper = verdict.ok && verdict.status === "gave-up" && limit !== LIMITS[LIMITS.length - 1];
      const grading = !deeper && verdict.ok && verdict.status === "solved" && !!levels.grader;
      self.postMessage({ id: message.id, verdict, workerMs: performance.now() - started, deeper: deeper || grading });
      if (grading) {
        const grade = JSON.parse(levels.ccall("levels_grade", "string", ["string", "number"], [message.doc, GRADE_LIMIT]));
        const graded = grade.ok && grade.grade.status === "graded";
        self.postMessage({ id: message.id, grade: grade.ok ? grade.grade : null, more: graded && shipped.length > 0 });
        if (graded && shipped.length) self.postMessage({ id: message.id, same: samePuzzles(levels, message.doc) });
      }
      if (!deeper) break;
    }
  });
};
