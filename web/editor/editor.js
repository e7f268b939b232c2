// The level editor page: a field to draw on (mouse, finger, keyboard), its undo history and the draft
// kept in the browser, and the live verdict of the game's own level code. Reading, writing and judging a
// level all happen in levels.wasm (the reader, writer and solver the game and `vantrel-levels` use): this
// file only keeps the drawing and shows what the module says. window.vantrelEditor is the tests' hook.
"use strict";
(function () {
  const MAX_SIDE = 20;       // beyond this a field no longer fits a phone's screen to draw on
  const HISTORY = 200;
  const DRAFT_KEY = "vantrel.editor.draft";
  const MAX_TEXT = 1 << 20;
  // Cell codes shared with the module: 0 hole, 1-9 block, 11-19 start with 1-9 hit points, 20 hard.
  const HOLE = 0, START = 10, HARD = 20;
  const ARROW = { L: "←", R: "→", U: "↑", D: "↓" };
  const MOVE_NAME = { L: "left", R: "right", U: "up", D: "down" };

  const $ = (id) => document.getElementById(id);
  const board = $("board");
  const arrows = $("arrows");

  // The drawing. `preamble` and `notes` are the file's own header and comment lines, kept as read.
  let doc = newDocument();
  let tool = "block";
  let hp = 1;
  let cursor = { col: 0, row: 0 };
  const undoStack = [];
  const redoStack = [];
  let stroke = null;         // the history entry of the drawing stroke in progress

  let levels = null;         // the module on this thread (open, write)
  let wasmModule = null;
  let worker = null;
  let workerBusy = false;
  let verdictId = 0;
  let verdict = null;        // the latest verdict shown
  let step = 0;              // solution step shown: the field after `step` swipes
  let highlighted = [];      // squares a reason points at

  const hook = {
    ready: false,
    verdict: null,
    verdicts: 0,
    latency: [],             // ms from a change of the drawing to its verdict on screen
    error: null,
    text: () => writeText(),
    doc: () => JSON.parse(JSON.stringify(doc)),
    // The board's squares on screen, for the tests' pointer events.
    squareBox(col, row) {
      const r = board.getBoundingClientRect();
      const size = r.width / doc.width;
      return { x: r.left + (col + 0.5) * size, y: r.top + (row + 0.5) * size, size };
    },
  };
  window.vantrelEditor = hook;

  function newDocument(width = 6, height = 6) {
    const cells = new Array(width * height).fill(HOLE);
    return { name: "", file: "", preamble: [], notes: [], width, height, cells };
  }

  // ---- squares -------------------------------------------------------------------------------------

  const isStart = (c) => c > START && c < HARD;
  const hpOf = (c) => (c === HARD ? 0 : c > START ? c - START : c);
  const at = (col, row) => doc.cells[row * doc.width + col];

  function codeFor(current) {
    switch (tool) {
      case "hole": return HOLE;
      case "hard": return HARD;
      case "start": return START + hp;
      default: return isStart(current) ? START + hp : hp; // a block drawn on the start keeps it the start
    }
  }

  function put(col, row, code) {
    const i = row * doc.width + col;
    if (doc.cells[i] === code) return false;
    if (isStart(code))
      for (let j = 0; j < doc.cells.length; ++j) if (j !== i && isStart(doc.cells[j])) doc.cells[j] = hpOf(doc.cells[j]);
    doc.cells[i] = code;
    return true;
  }

  // ---- history -------------------------------------------------------------------------------------

  const snapshot = () => JSON.stringify(doc);

  function restore(text) {
    const s = JSON.parse(text);
    Object.assign(doc, s);
    cursor.col = Math.min(cursor.col, doc.width - 1);
    cursor.row = Math.min(cursor.row, doc.height - 1);
  }

  function beginChange() {
    return snapshot();
  }

  function endChange(before) {
    if (before === snapshot()) return;
    undoStack.push(before);
    if (undoStack.length > HISTORY) undoStack.shift();
    redoStack.length = 0;
    changed();
  }

  function change(fn) {
    const before = beginChange();
    fn();
    endChange(before);
  }

  function undo() {
    if (!undoStack.length) return;
    redoStack.push(snapshot());
    restore(undoStack.pop());
    changed();
  }

  function redo() {
    if (!redoStack.length) return;
    undoStack.push(snapshot());
    restore(redoStack.pop());
    changed();
  }

  // ---- resizing ------------------------------------------------------------------------------------

  function resize(edge, delta) {
    const horizontal = edge === "left" || edge === "right";
    const width = doc.width + (horizontal ? delta : 0);
    const height = doc.height + (horizontal ? 0 : delta);
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return;
    const dx = edge === "left" ? delta : 0;
    const dy = edge === "top" ? delta : 0;
    change(() => {
      const cells = new Array(width * height).fill(HOLE);
      for (let row = 0; row < doc.height; ++row)
        for (let col = 0; col < doc.width; ++col) {
          const c = col + dx, r = row + dy;
          if (c >= 0 && r >= 0 && c < width && r < height) cells[r * width + c] = at(col, row);
        }
      doc.notes = doc.notes.map((n) => ({ row: Math.max(0, n.row + dy), text: n.text }));
      doc.width = width;
      doc.height = height;
      doc.cells = cells;
      cursor.col = Math.max(0, Math.min(width - 1, cursor.col + dx));
      cursor.row = Math.max(0, Math.min(height - 1, cursor.row + dy));
    });
  }

  // ---- drawing the board ---------------------------------------------------------------------------

  function squareClass(code, shownHp) {
    if (code === HARD) return "sq hard";
    if (code === HOLE) return "sq hole";
    if (shownHp <= 0) return "sq broken";
    return "sq block hp" + shownHp + (isStart(code) ? " start" : "");
  }

  // Hit points after the first `step` swipes of the solution, from the module's own account of each.
  function shownField() {
    const hps = doc.cells.map(hpOf);
    let position = doc.cells.findIndex(isStart);
    if (verdict && verdict.steps && step > 0) {
      for (const s of verdict.steps.slice(0, step)) for (const [c, r] of s.damaged) hps[r * doc.width + c] -= 1;
      const last = verdict.steps[step - 1].to;
      position = last[1] * doc.width + last[0];
    }
    return { hps, position };
  }

  // Squares as large as the space allows, up to a comfortable size for a finger.
  function fitCells() {
    const area = $("board-area");
    const phone = matchMedia("(max-width: 760px)").matches;
    const w = area.clientWidth - 72;
    const h = phone ? window.innerHeight * 0.5 : area.clientHeight - 100;
    const cell = Math.max(14, Math.min(phone ? 64 : 80, Math.floor(Math.min(w / doc.width, h / doc.height))));
    document.documentElement.style.setProperty("--cell", cell + "px");
  }

  function render() {
    fitCells();
    const { hps, position } = shownField();
    const count = doc.width * doc.height;
    board.style.setProperty("--cols", doc.width);
    board.style.setProperty("--rows", doc.height);
    while (board.children.length > count) board.lastChild.remove();
    while (board.children.length < count) {
      const cell = document.createElement("div");
      cell.setAttribute("role", "gridcell");
      cell.appendChild(document.createElement("span"));
      board.appendChild(cell);
    }
    const marks = new Set(highlighted.map(([c, r]) => r * doc.width + c));
    for (let i = 0; i < count; ++i) {
      const code = doc.cells[i];
      const el = board.children[i];
      const showing = solutionShown();
      let cls = squareClass(code, hps[i]);
      if (showing && i === position) cls += " here";
      if (!showing && isStart(code)) cls += " here";
      if (marks.has(i)) cls += " flagged";
      if (i === cursor.row * doc.width + cursor.col && board.classList.contains("keyboard")) cls += " cursor";
      el.className = cls;
      const label = code === HOLE ? "" : code === HARD ? "" : String(Math.max(hps[i], 0) || "");
      el.firstChild.textContent = label;
      const col = i % doc.width, row = Math.floor(i / doc.width);
      el.setAttribute("aria-label", describe(code) + ", row " + (row + 1) + ", column " + (col + 1));
    }
    $("size").textContent = doc.width + " × " + doc.height;
    $("undo").disabled = !undoStack.length;
    $("redo").disabled = !redoStack.length;
    for (const b of document.querySelectorAll(".tool")) {
      const on = b.dataset.tool === tool;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
    }
    for (const b of document.querySelectorAll(".hp-buttons button")) {
      const on = Number(b.dataset.hp) === hp;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
      b.disabled = tool === "hole" || tool === "hard";
    }
    if (document.activeElement !== $("name")) $("name").value = doc.name;
    drawArrows();
  }

  function describe(code) {
    if (code === HOLE) return "hole";
    if (code === HARD) return "hard block";
    return (isStart(code) ? "start block, " : "block, ") + hpOf(code) + " hit point" + (hpOf(code) === 1 ? "" : "s");
  }

  const solutionShown = () => !!(verdict && verdict.status === "solved" && verdict.steps.length);

  // The solution as arrows: every swipe faintly, the next one bold.
  function drawArrows() {
    const r = board.getBoundingClientRect();
    arrows.setAttribute("viewBox", `0 0 ${doc.width} ${doc.height}`);
    arrows.style.width = r.width + "px";
    arrows.style.height = r.height + "px";
    let svg = `<defs><marker id="head" viewBox="0 0 10 10" refX="6" refY="5" markerWidth="3.2" markerHeight="3.2" orient="auto-start-reverse">` +
              `<path d="M0,0 L10,5 L0,10 z" fill="context-stroke"/></marker></defs>`;
    if (solutionShown()) {
      verdict.steps.forEach((s, i) => {
        const kind = i === step ? "next" : i < step ? "done" : "later";
        // Swipes along the same line sit a little apart, and each arrow stops short of the digits at
        // both of its ends.
        const off = ((i % 3) - 1) * 0.08;
        const horizontal = s.move === "L" || s.move === "R";
        const dx = Math.sign(s.to[0] - s.from[0]), dy = Math.sign(s.to[1] - s.from[1]);
        const x1 = s.from[0] + 0.5 + dx * 0.26 + (horizontal ? 0 : off);
        const y1 = s.from[1] + 0.5 + dy * 0.26 + (horizontal ? off : 0);
        const x2 = s.to[0] + 0.5 - dx * 0.3 + (horizontal ? 0 : off);
        const y2 = s.to[1] + 0.5 - dy * 0.3 + (horizontal ? off : 0);
        svg += `<line class="${kind}" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" marker-end="url(#head)"/>`;
        if (kind === "next")
          svg += `<circle class="badge" cx="${(x1 + x2) / 2}" cy="${(y1 + y2) / 2}" r="0.17"/>` +
                 `<text class="num" x="${(x1 + x2) / 2}" y="${(y1 + y2) / 2}">${i + 1}</text>`;
      });
    }
    arrows.innerHTML = svg;
  }

  // ---- pointer and keyboard ------------------------------------------------------------------------

  function squareAt(clientX, clientY) {
    const r = board.getBoundingClientRect();
    const col = Math.floor(((clientX - r.left) / r.width) * doc.width);
    const row = Math.floor(((clientY - r.top) / r.height) * doc.height);
    if (col < 0 || row < 0 || col >= doc.width || row >= doc.height) return null;
    return { col, row };
  }

  function paintLine(from, to, code) {
    // Every square between two pointer samples, so a quick drag leaves no gaps.
    let { col: x, row: y } = from;
    const dx = Math.abs(to.col - x), dy = -Math.abs(to.row - y);
    const sx = x < to.col ? 1 : -1, sy = y < to.row ? 1 : -1;
    let err = dx + dy;
    for (;;) {
      put(x, y, code === null ? codeFor(at(x, y)) : code);
      if (x === to.col && y === to.row) break;
      const e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
  }

  board.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 && e.button !== 2) return;
    const sq = squareAt(e.clientX, e.clientY);
    if (!sq) return;
    e.preventDefault();
    board.focus({ preventScroll: true });
    board.setPointerCapture(e.pointerId);
    board.classList.remove("keyboard");
    stroke = { before: beginChange(), last: sq, erase: e.button === 2, id: e.pointerId };
    cursor = { ...sq };
    paintLine(sq, sq, stroke.erase ? HOLE : null);
    step = 0;
    render();
  });
  board.addEventListener("pointermove", (e) => {
    if (!stroke || e.pointerId !== stroke.id) return;
    const sq = squareAt(e.clientX, e.clientY);
    if (!sq || (sq.col === stroke.last.col && sq.row === stroke.last.row)) return;
    paintLine(stroke.last, sq, stroke.erase ? HOLE : null);
    stroke.last = sq;
    cursor = { ...sq };
    render();
    requestVerdict();
  });
  const endStroke = (e) => {
    if (!stroke || e.pointerId !== stroke.id) return;
    const before = stroke.before;
    stroke = null;
    endChange(before);
  };
  board.addEventListener("pointerup", endStroke);
  board.addEventListener("pointercancel", endStroke);
  board.addEventListener("contextmenu", (e) => e.preventDefault());

  board.addEventListener("keydown", (e) => {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    board.classList.add("keyboard");
    if (moves[e.key]) {
      const [dx, dy] = moves[e.key];
      cursor.col = Math.max(0, Math.min(doc.width - 1, cursor.col + dx));
      cursor.row = Math.max(0, Math.min(doc.height - 1, cursor.row + dy));
    } else if (e.key === " " || e.key === "Enter") {
      change(() => put(cursor.col, cursor.row, codeFor(at(cursor.col, cursor.row))));
    } else if (/^[1-9]$/.test(e.key)) {
      hp = Number(e.key);
      if (tool !== "start") tool = "block";
      change(() => put(cursor.col, cursor.row, codeFor(at(cursor.col, cursor.row))));
    } else if (e.key === "s" || e.key === "S") {
      const here = at(cursor.col, cursor.row);
      if (hpOf(here) > 0) hp = hpOf(here);
      tool = "start";
      change(() => put(cursor.col, cursor.row, START + hp));
    } else if (e.key === "x" || e.key === "X") {
      tool = "hard";
      change(() => put(cursor.col, cursor.row, HARD));
    } else if (e.key === "0" || e.key === "." || e.key === "Delete" || e.key === "Backspace") {
      change(() => put(cursor.col, cursor.row, HOLE));
    } else {
      return;
    }
    e.preventDefault();
    render();
  });
  board.addEventListener("focus", () => render());

  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement) return;
    const key = e.key.toLowerCase();
    if ((e.ctrlKey || e.metaKey) && key === "z") {
      e.shiftKey ? redo() : undo();
      e.preventDefault();
    } else if ((e.ctrlKey || e.metaKey) && key === "y") {
      redo();
      e.preventDefault();
    }
  });

  // ---- the verdict ---------------------------------------------------------------------------------

  function changed() {
    step = 0;
    highlighted = [];
    saveDraft();
    render();
    requestVerdict();
  }

  function startWorker() {
    worker = new Worker("editor-worker.js");
    worker.postMessage({ module: wasmModule });
    worker.onmessage = (event) => {
      const { id, verdict: v, workerMs, deeper } = event.data;
      if ("grade" in event.data) {
        workerBusy = false;
        if (id === verdictId) showGrade(event.data.grade);
        return;
      }
      workerBusy = !!deeper;
      if (id !== verdictId) return;
      const sent = pending.get(id);
      if (!deeper) pending.clear();
      shownId = id;
      showVerdict(v, sent === undefined ? null : performance.now() - sent, workerMs);
      if (deeper && v.status !== "solved") setStatus("pending", "Searching further…");
    };
    worker.onerror = (e) => {
      workerBusy = false;
      setStatus("error", "The solver stopped: " + (e.message || "unknown error"));
    };
  }

  const pending = new Map(); // verdict id -> time the drawing changed

  // A drawing that changes while the worker still judges the last one makes that work worthless: the
  // worker is replaced instead of queued behind it, so the newest drawing is always next.
  function requestVerdict() {
    if (!wasmModule) return;
    if (workerBusy) {
      worker.terminate();
      startWorker();
    }
    const id = ++verdictId;
    pending.set(id, performance.now());
    workerBusy = true;
    worker.postMessage({ id, doc: JSON.stringify(docForModule()) });
    // Most verdicts arrive before a person would notice; only a slow one says it is working.
    clearTimeout(slowTimer);
    slowTimer = setTimeout(() => { if (shownId !== id) setStatus("pending", "Solving…"); }, 150);
  }
  let slowTimer = 0;
  let shownId = 0; // the drawing whose verdict is on screen

  function docForModule() {
    return { name: doc.name, file: fileName(), preamble: doc.preamble, notes: doc.notes,
             width: doc.width, height: doc.height, cells: doc.cells };
  }

  function setStatus(kind, text) {
    $("status").className = "status " + kind;
    $("status-text").textContent = text;
  }

  function showVerdict(v, latency, workerMs) {
    verdict = v;
    step = Math.min(step, v.steps ? v.steps.length : 0);
    hook.verdict = v;
    hook.verdicts += 1;
    if (latency !== null) {
      hook.latency.push(latency);
      if (hook.latency.length > 500) hook.latency.shift();
    }
    $("text").textContent = v.text || "";
    const reasons = $("reasons");
    reasons.textContent = "";
    $("solution").hidden = true;
    $("fewest").textContent = "–";
    $("grade").textContent = "–";
    $("grade").title = "";
    $("grade-detail").textContent = "";
    hook.grade = null;
    $("blocks").textContent = v.ok ? String(v.blocks) : "–";
    $("states").textContent = v.ok && v.states ? Number(v.states).toLocaleString("en") : "–";
    if (!v.ok) {
      setStatus("invalid", "Not a level yet");
      addReason(v.error.replace(/^level file '[^']*' /, ""), []);
    } else if (v.status === "solved") {
      setStatus("solved", v.fewest === 0 ? "Already won: fewer than 2 blocks" : "Solvable");
      $("fewest").textContent = String(v.fewest);
      $("grade").textContent = hook.info && hook.info.grader ? "…" : "–";
      showSolution();
    } else if (v.status === "unsolvable") {
      setStatus("unsolvable", "Cannot be won");
      for (const r of v.reasons) addReason(r.text, r.cells);
      if (!v.reasons.length)
        addReason(v.explored ? "No order of swipes wins it." : "Too many states to say why.", []);
    } else {
      setStatus("gave-up", "Too big to decide");
      addReason(`The search gave up after ${Number(v.states).toLocaleString("en")} states.`, []);
    }
    $("timing").textContent = latency === null ? "" :
      `Verdict in ${Math.round(latency)} ms (solver ${Math.round(v.ms || workerMs || 0)} ms)`;
    render();
  }

  // The grader's difficulty, with what it is made of on hover and under the figures.
  function showGrade(grade) {
    hook.grade = grade;
    const box = $("grade");
    const detail = $("grade-detail");
    if (!grade || grade.status !== "graded") {
      box.textContent = "–";
      box.title = grade ? `Not graded: more than ${Number(grade.states).toLocaleString("en")} states` : "";
      detail.textContent = "";
      return;
    }
    box.textContent = grade.difficulty.toFixed(1);
    const parts = [
      `${grade.solutions} fewest-swipe solution${grade.solutions === 1 ? "" : "s"}`,
      `${Math.round(grade.dead_end_ratio * 100)}% dead ends`,
      `branching ${grade.branching.toFixed(1)}`,
    ];
    if (grade.mechanics.length) parts.push(grade.mechanics.map((m) => m.replace(/_/g, " ")).join(", "));
    detail.textContent = parts.join(" · ");
    box.title = (hook.info && hook.info.formula) || "";
  }

  function addReason(text, cells) {
    const li = document.createElement("li");
    li.textContent = text;
    if (cells.length) {
      li.tabIndex = 0;
      li.classList.add("points");
      const on = () => { highlighted = cells; render(); };
      const off = () => { highlighted = []; render(); };
      li.addEventListener("pointerenter", on);
      li.addEventListener("pointerleave", off);
      li.addEventListener("focus", on);
      li.addEventListener("blur", off);
    }
    $("reasons").appendChild(li);
  }

  function showSolution() {
    const steps = verdict.steps;
    $("solution").hidden = !steps.length;
    const list = $("moves");
    list.textContent = "";
    steps.forEach((s, i) => {
      const li = document.createElement("li");
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = ARROW[s.move];
      b.title = `Swipe ${i + 1}: ${MOVE_NAME[s.move]}`;
      b.setAttribute("aria-label", b.title);
      b.dataset.move = s.move;
      b.addEventListener("click", () => showStep(i));
      li.appendChild(b);
      list.appendChild(li);
    });
    updateStepper();
  }

  function showStep(n) {
    if (!solutionShown()) return;
    step = Math.max(0, Math.min(verdict.steps.length, n));
    updateStepper();
    render();
  }

  function updateStepper() {
    if (!solutionShown()) return;
    const n = verdict.steps.length;
    $("step-count").textContent = `${step} / ${n}`;
    [...$("moves").children].forEach((li, i) => {
      li.classList.toggle("done", i < step);
      li.classList.toggle("next", i === step);
    });
    $("step-first").disabled = $("step-prev").disabled = step === 0;
    $("step-last").disabled = $("step-next").disabled = step === n;
  }

  $("step-first").addEventListener("click", () => showStep(0));
  $("step-prev").addEventListener("click", () => showStep(step - 1));
  $("step-next").addEventListener("click", () => showStep(step + 1));
  $("step-last").addEventListener("click", () => showStep(Infinity));

  // ---- files, paste, drafts ------------------------------------------------------------------------

  function writeText() {
    if (!levels) return "";
    const reply = JSON.parse(levels.ccall("levels_write", "string", ["string"], [JSON.stringify(docForModule())]));
    return reply.ok ? reply.text : "";
  }

  function slug(name) {
    const s = (name || "").toLowerCase().normalize("NFKD").replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "");
    return s.slice(0, 48) || "level";
  }
  const fileName = () => doc.file || slug(doc.name) + ".level";

  // Opens `.level` text; on a reader error the drawing stays as it is and the error is shown.
  function openText(text, file) {
    if (!levels) return false;
    if (text.length > MAX_TEXT) {
      notify(`${file || "The text"} is larger than ${MAX_TEXT} bytes.`);
      return false;
    }
    const reply = JSON.parse(levels.ccall("levels_open", "string", ["string", "string"], [text, file || "pasted.level"]));
    if (!reply.ok) {
      notify("Cannot open " + (file || "the pasted text") + ": " + reply.error.replace(/^level file '[^']*' /, ""));
      return false;
    }
    if (reply.doc.width > MAX_SIDE || reply.doc.height > MAX_SIDE) {
      notify(`The editor draws fields up to ${MAX_SIDE} × ${MAX_SIDE}; this one is ${reply.doc.width} × ${reply.doc.height}.`);
      return false;
    }
    change(() => {
      doc = Object.assign(reply.doc, { file: file && file !== "pasted.level" ? file : "" });
      cursor = { col: 0, row: 0 };
    });
    changed();
    hideNotice();
    return true;
  }

  function download() {
    const text = writeText();
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    a.download = fileName();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  function saveDraft() {
    try {
      localStorage.setItem(DRAFT_KEY, JSON.stringify({ doc, tool, hp }));
    } catch (e) {
      notify("The draft cannot be kept in this browser (" + e.name + "); save the level to keep it.");
    }
  }

  function loadDraft() {
    let stored = null;
    try {
      stored = JSON.parse(localStorage.getItem(DRAFT_KEY) || "null");
    } catch (e) {
      stored = null;
    }
    const d = stored && stored.doc;
    const valid = d && Number.isInteger(d.width) && Number.isInteger(d.height) && d.width >= 1 && d.height >= 1 &&
                  d.width <= MAX_SIDE && d.height <= MAX_SIDE && Array.isArray(d.cells) &&
                  d.cells.length === d.width * d.height && d.cells.every((c) => Number.isInteger(c) && c >= 0 && c <= HARD);
    if (!valid) return false;
    doc = { name: String(d.name || ""), file: String(d.file || ""), preamble: Array.isArray(d.preamble) ? d.preamble.map(String) : [],
            notes: Array.isArray(d.notes) ? d.notes.filter((n) => n && Number.isInteger(n.row)).map((n) => ({ row: n.row, text: String(n.text) })) : [],
            width: d.width, height: d.height, cells: d.cells };
    if (["block", "start", "hard", "hole"].includes(stored.tool)) tool = stored.tool;
    if (Number.isInteger(stored.hp) && stored.hp >= 1 && stored.hp <= 9) hp = stored.hp;
    return true;
  }

  function starter() {
    // A first drawing that already shows what the page does: a small solvable level.
    const d = newDocument(5, 5);
    d.name = "Untitled";
    const put = (c, r, code) => (d.cells[r * 5 + c] = code);
    put(1, 1, START + 1); put(2, 1, 1); put(3, 1, 1); put(3, 2, 1); put(3, 3, 1); put(2, 3, 1); put(1, 3, 1);
    return d;
  }

  function notify(text) {
    $("notice-text").textContent = text;
    $("notice").hidden = false;
  }
  function hideNotice() {
    $("notice").hidden = true;
  }
  $("notice-close").addEventListener("click", hideNotice);

  $("open").addEventListener("click", () => $("file").click());
  $("file").addEventListener("change", async () => {
    const file = $("file").files[0];
    $("file").value = "";
    if (!file) return;
    if (file.size > MAX_TEXT) return notify(`${file.name} is larger than ${MAX_TEXT} bytes.`);
    openText(await file.text(), file.name);
  });
  $("save").addEventListener("click", download);
  $("paste").addEventListener("click", () => {
    $("paste-error").hidden = true;
    $("paste-text").value = "";
    $("paste-dialog").showModal();
    $("paste-text").focus();
  });
  $("paste-dialog").addEventListener("close", () => {
    if ($("paste-dialog").returnValue !== "open") return;
    openText($("paste-text").value, "");
  });
  // Pasting anywhere outside a text field opens the clipboard's level.
  document.addEventListener("paste", (e) => {
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement) return;
    const text = e.clipboardData && e.clipboardData.getData("text/plain");
    if (text) {
      e.preventDefault();
      openText(text, "");
    }
  });
  $("copy").addEventListener("click", () => navigator.clipboard && navigator.clipboard.writeText(writeText()));
  $("name").addEventListener("input", () => {
    const before = beginChange();
    doc.name = $("name").value;
    doc.file = "";
    endChange(before);
  });

  $("playtest").addEventListener("click", () => {
    const text = writeText();
    if (!text) return;
    saveDraft();
    const bytes = new TextEncoder().encode(text);
    let binary = "";
    for (const b of bytes) binary += String.fromCharCode(b);
    const param = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    location.href = "index.html?level=" + param;
  });

  for (const b of document.querySelectorAll(".tool"))
    b.addEventListener("click", () => { tool = b.dataset.tool; saveDraft(); render(); });
  const hpButtons = document.querySelector(".hp-buttons");
  for (let n = 1; n <= 9; ++n) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = n;
    b.dataset.hp = n;
    b.setAttribute("role", "radio");
    b.setAttribute("aria-label", n + " hit point" + (n === 1 ? "" : "s"));
    b.addEventListener("click", () => { hp = n; if (tool === "hole" || tool === "hard") tool = "block"; saveDraft(); render(); });
    hpButtons.appendChild(b);
  }
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  $("clear").addEventListener("click", () => change(() => doc.cells.fill(HOLE)));
  for (const b of document.querySelectorAll(".edge button"))
    b.addEventListener("click", () => resize(b.dataset.edge, Number(b.dataset.delta)));
  window.addEventListener("resize", () => render());

  // ---- start ---------------------------------------------------------------------------------------

  if (!loadDraft()) doc = starter();
  render();

  (async function start() {
    try {
      const response = fetch("levels.wasm");
      wasmModule = WebAssembly.compileStreaming
        ? await WebAssembly.compileStreaming(response).catch(async () => WebAssembly.compile(await (await fetch("levels.wasm")).arrayBuffer()))
        : await WebAssembly.compile(await (await response).arrayBuffer());
      levels = await VantrelLevels({
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance));
          return {};
        },
      });
      hook.info = JSON.parse(levels.ccall("levels_info", "string", [], []));
      startWorker();
      hook.ready = true;
      requestVerdict();
    } catch (e) {
      hook.error = String(e);
      setStatus("error", "The level code could not be loaded (" + e + "). Reload the page.");
    }
  })();
})();
