// The level editor page: a field to draw on (mouse, finger, keyboard), its undo history and the draft
// kept in the browser, and the live verdict of the game's own level code. Reading, writing and judging a
// level all happen in levels.wasm (the reader, writer and solver the game and `vantrel-levels` use): this
// file only keeps the drawing and shows what the module says. window.vantrelEditor is the tests' hook.
"use strict";
(function () {
  const MAX_SIDE = 20;       // beyond this a field no longer fits a phone's screen to draw on
  const HISTORY = 200;
  const DRAFT_KEY = "vantrel.editor.draft";     // the single draft of earlier versions, taken in once
  const LIBRARY_KEY = "vantrel.editor.levels";  // every level kept in this browser
  const LANGUAGE_KEY = "vantrel.editor.language";
  const TRAP_LIMIT = 200000; // states searched for each of the four swipes before calling it unknown
  const MAX_TEXT = 1 << 20;
  // Cell codes shared with the module: 0 hole, 1-9 block, 11-19 start with 1-9 hit points, 20 hard.
  const HOLE = 0, START = 10, HARD = 20;
  const ARROW = { L: "←", R: "→", U: "↑", D: "↓" };
  const MOVE_KEY = { L: "move.left", R: "move.right", U: "move.up", D: "move.down" };
  const OUTCOME_KEY = { falls: "traps.falls", blocked: "traps.blocked", "dead-end": "traps.dead_end", unknown: "traps.unknown" };
  const WARN_KEY = { save: "warn.save", share: "warn.share", playtest: "warn.playtest" };
  const MECHANIC_KEY = { holes: "mechanic.holes", hard_blocks: "mechanic.hard_blocks", hit_points: "mechanic.hit_points" };
  const STEP = { L: [-1, 0], R: [1, 0], U: [0, -1], D: [0, 1] };

  // ---- texts ---------------------------------------------------------------------------------------
  // The page's texts come from the editor's catalogues (editor-locale/CODE.json); a text missing from
  // one is shown in English and reported once. The language is the address's ?lang=, else the one
  // picked on this page before, else the browser's first listed language the editor has.
  const LANGUAGES = ["en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "ja", "ko", "zh", "ar"];
  const RIGHT_TO_LEFT = new Set(["ar"]);
  let language = "en";
  let texts = {};
  let english = {};
  const reported = new Set();

  function matchLanguage(tag) {
    if (typeof tag !== "string") return null;
    const exact = LANGUAGES.find((c) => c.toLowerCase() === tag.toLowerCase());
    if (exact) return exact;
    const primary = tag.split(/[-_]/)[0].toLowerCase();
    if (primary === "pt") return "pt-BR";
    return LANGUAGES.find((c) => c.toLowerCase() === primary) || null;
  }

  function chosenLanguage() {
    const asked = matchLanguage(new URLSearchParams(location.search).get("lang"));
    if (asked) return asked;
    let kept = null;
    try { kept = matchLanguage(localStorage.getItem(LANGUAGE_KEY)); } catch (e) { kept = null; }
    if (kept) return kept;
    for (const tag of navigator.languages || [navigator.language]) {
      const found = matchLanguage(tag);
      if (found) return found;
    }
    return "en";
  }

  async function fetchCatalogue(code) {
    try {
      const response = await fetch("editor-locale/" + code + ".json");
      if (!response.ok) throw new Error("HTTP " + response.status);
      const data = await response.json();
      return data && typeof data === "object" ? data : {};
    } catch (e) {
      console.warn("editor-locale/" + code + ".json cannot be read (" + e + "); English is shown");
      return {};
    }
  }

  // Arabic shows its own digits, as the game does.
  const number = (n, digits) => new Intl.NumberFormat(language === "ar" ? "ar-u-nu-arab" : language, digits === undefined ? {} :
    { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(n);

  // The text of `key` with its {placeholders} filled in; a {count} chooses the plural form.
  function t(key, params = {}) {
    let entry = texts[key];
    if (entry === undefined) {
      entry = english[key];
      if (language !== "en" && !reported.has(key)) {
        reported.add(key);
        console.warn("editor-locale/" + language + ".json has no text '" + key + "'");
      }
    }
    if (entry === undefined) return key;
    if (typeof entry === "object") {
      const form = typeof params.count === "number" ? new Intl.PluralRules(language).select(params.count) : "other";
      entry = entry[form] || entry.other || "";
    }
    return String(entry).replace(/\{(\w+)\}/g, (m, name) =>
      // A name or a file the designer typed keeps its own direction inside the sentence.
      name in params ? (typeof params[name] === "number" ? number(params[name]) : "\u2068" + params[name] + "\u2069") : m);
  }

  function translatePage() {
    document.documentElement.lang = language;
    document.documentElement.dir = RIGHT_TO_LEFT.has(language) ? "rtl" : "ltr";
    document.title = t("page.title");
    for (const el of document.querySelectorAll("[data-i18n]")) el.textContent = t(el.dataset.i18n);
    for (const el of document.querySelectorAll("[data-i18n-title]")) el.title = t(el.dataset.i18nTitle);
    for (const el of document.querySelectorAll("[data-i18n-label]")) el.setAttribute("aria-label", t(el.dataset.i18nLabel));
    for (const el of document.querySelectorAll("[data-i18n-placeholder]")) el.placeholder = t(el.dataset.i18nPlaceholder);
    const select = $("language");
    if (select) select.value = language;
  }

  async function setLanguage(code, remember) {
    const found = matchLanguage(code);
    if (!found) return false;
    if (remember) {
      try { localStorage.setItem(LANGUAGE_KEY, found); } catch (e) { /* the choice lasts this visit */ }
    }
    if (!english.$language) english = await fetchCatalogue("en");
    texts = found === "en" ? english : await fetchCatalogue(found);
    language = found;
    reported.clear();
    translatePage();
    if (hook.ready) {
      renderLibrary();
      if (verdict) {
        const grade = lastGrade && lastGrade.id === shownId ? lastGrade.grade : undefined;
        showVerdict(verdict, null, 0, true);
        if (grade !== undefined) showGrade(grade);
      } else {
        render();
      }
    }
    return true;
  }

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
  let shape = "pen";         // how a tool draws: pen, line, rect, fill
  let symmetry = "none";     // mirror axes applied while drawing: none, x (left-right), y (top-bottom), xy
  let probe = null;          // the square the designer put the character on to see its four swipes
  let traps = null;          // what the four swipes do from the position shown
  let library = null;        // every level kept in the browser: { current, items: [{ id, doc, tool, hp }] }
  let shipped = null;        // the shipped set (editor-shipped.json), when the page has it
  let sameAs = null;         // shipped levels that are the same puzzle as the drawing

  const hook = {
    ready: false,
    verdict: null,
    verdicts: 0,
    latency: [],             // ms from a change of the drawing to its verdict on screen
    error: null,
    text: () => writeText(),
    doc: () => JSON.parse(JSON.stringify(doc)),
    traps: () => traps,
    library: () => JSON.parse(JSON.stringify(library)),
    language: () => language,
    setLanguage: (code) => setLanguage(code, false),
    t: (key, params) => t(key, params),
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

  // A square and its mirror images under the drawing's symmetry; the start stays one square, so its
  // images are plain blocks with its hit points.
  function putMirrored(col, row, code) {
    put(col, row, code);
    const images = [];
    if (symmetry.includes("x")) images.push([doc.width - 1 - col, row]);
    if (symmetry.includes("y")) images.push([col, doc.height - 1 - row]);
    if (symmetry === "xy") images.push([doc.width - 1 - col, doc.height - 1 - row]);
    for (const [c, r] of images) if (c !== col || r !== row) put(c, r, isStart(code) ? hpOf(code) : code);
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

  // The whole level mirrored left to right, flipped top to bottom, or turned a quarter clockwise.
  function transform(kind) {
    change(() => {
      const w = doc.width, h = doc.height;
      const turn = kind === "rotate";
      const width = turn ? h : w, height = turn ? w : h;
      const cells = new Array(width * height).fill(HOLE);
      for (let row = 0; row < h; ++row)
        for (let col = 0; col < w; ++col) {
          const [c, r] = kind === "mirror" ? [w - 1 - col, row] : kind === "flip" ? [col, h - 1 - row] : [h - 1 - row, col];
          cells[r * width + c] = at(col, row);
        }
      // A comment line stays before the row it introduced where rows keep their order.
      if (kind === "flip") doc.notes = doc.notes.map((n) => ({ row: Math.max(0, Math.min(h, h - n.row)), text: n.text }));
      else if (turn) doc.notes = doc.notes.map((n) => ({ row: 0, text: n.text }));
      doc.width = width;
      doc.height = height;
      doc.cells = cells;
      cursor = { col: Math.min(cursor.col, width - 1), row: Math.min(cursor.row, height - 1) };
    });
  }

  // Every square of the region of equal squares around (col, row), four ways connected.
  function fillFrom(col, row, code) {
    const target = at(col, row);
    const seen = new Uint8Array(doc.cells.length);
    const todo = [[col, row]];
    while (todo.length) {
      const [c, r] = todo.pop();
      if (c < 0 || r < 0 || c >= doc.width || r >= doc.height) continue;
      const i = r * doc.width + c;
      if (seen[i] || doc.cells[i] !== target) continue;
      seen[i] = 1;
      todo.push([c + 1, r], [c - 1, r], [c, r + 1], [c, r - 1]);
    }
    seen.forEach((on, i) => { if (on) putMirrored(i % doc.width, Math.floor(i / doc.width), code === null ? codeFor(target) : code); });
  }

  function paintRect(from, to, code) {
    const c0 = Math.min(from.col, to.col), c1 = Math.max(from.col, to.col);
    const r0 = Math.min(from.row, to.row), r1 = Math.max(from.row, to.row);
    for (let r = r0; r <= r1; ++r)
      for (let c = c0; c <= c1; ++c)
        if (r === r0 || r === r1 || c === c0 || c === c1) putMirrored(c, r, code === null ? codeFor(at(c, r)) : code);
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
    if (probe) {
      const i = probe.row * doc.width + probe.col;
      if (doc.cells[i] !== HARD && hps[i] > 0) position = i;
    }
    return { hps, position };
  }

  // Squares as large as the space allows, up to a comfortable size for a finger.
  function fitCells() {
    const area = $("board-area");
    const phone = matchMedia("(max-width: 760px)").matches;
    const w = area.clientWidth - 72;
    const h = phone ? window.innerHeight * 0.5 : area.clientHeight - 100;
    // A finger needs 40 px a square; a field that is wider at that size scrolls on a phone.
    const cell = Math.max(phone ? 40 : 14, Math.min(phone ? 64 : 80, Math.floor(Math.min(w / doc.width, h / doc.height))));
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
      const showing = solutionShown() || probe !== null;
      let cls = squareClass(code, hps[i]);
      if (showing && i === position) cls += " here";
      if (!showing && isStart(code)) cls += " here";
      if (marks.has(i)) cls += " flagged";
      if (i === cursor.row * doc.width + cursor.col && board.classList.contains("keyboard")) cls += " cursor";
      el.className = cls;
      const label = code === HOLE ? "" : code === HARD ? "" : String(Math.max(hps[i], 0) || "");
      el.firstChild.textContent = label;
      const col = i % doc.width, row = Math.floor(i / doc.width);
        el.setAttribute("aria-label", t("square.where", { what: describe(code), row: row + 1, column: col + 1 }));
    }
    $("size").textContent = number(doc.width) + " × " + number(doc.height);
    $("undo").disabled = !undoStack.length;
    $("redo").disabled = !redoStack.length;
    for (const b of document.querySelectorAll(".tool")) {
      const on = b.dataset.tool === tool;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
    }
    for (const b of document.querySelectorAll(".shape")) {
      const on = b.dataset.shape === shape;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
    }
    for (const b of document.querySelectorAll(".symmetry")) {
      const on = b.dataset.symmetry === symmetry;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
    }
    board.classList.toggle("probing", tool === "probe");
    for (const b of document.querySelectorAll(".hp-buttons button")) {
      const on = Number(b.dataset.hp) === hp;
      b.classList.toggle("on", on);
      b.setAttribute("aria-checked", on);
      b.disabled = tool === "hole" || tool === "hard" || tool === "probe";
    }
    if (document.activeElement !== $("name")) $("name").value = doc.name;
    updateTraps();
    hook.trapsShown = traps;
    showTraps();
    drawArrows();
  }

  function describe(code) {
    if (code === HOLE) return t("square.hole");
    if (code === HARD) return t("square.hard");
    return t(isStart(code) ? "square.start" : "square.block", { count: hpOf(code) });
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
        // The step's number sits in the gap between the first two squares of its slide, off the digits.
        const bx = s.from[0] + 0.5 + dx * 0.5 + (horizontal ? 0 : off);
        const by = s.from[1] + 0.5 + dy * 0.5 + (horizontal ? off : 0);
        if (kind === "next")
          svg += `<circle class="badge" cx="${bx}" cy="${by}" r="0.17"/>` +
                 `<text class="num" x="${bx}" y="${by}">${i + 1}</text>`;
      });
    }
    if (traps && traps.moves) {
      const [cx, cy] = [traps.at % doc.width + 0.5, Math.floor(traps.at / doc.width) + 0.5];
      const mark = { falls: "✕", "dead-end": "!", wins: "✓", blocked: "–", unknown: "?" };
      for (const m of traps.moves) {
        const [dx, dy] = STEP[m.move];
        const x = cx + dx * 0.36, y = cy + dy * 0.36;
        svg += `<g class="trap ${m.outcome}" data-move="${m.move}"><circle cx="${x}" cy="${y}" r="0.14"/>` +
               `<text x="${x}" y="${y}">${mark[m.outcome] || "?"}</text></g>`;
      }
    }
    arrows.innerHTML = svg;
  }

  // What each swipe does from the position shown (the solution's step, or the square the designer put
  // the character on): the module plays it by the game's rule and asks the solver about the rest. A
  // level too big to decide gets none: its four searches would only say "too big" after a long while.
  function updateTraps() {
    traps = null;
    if (!levels || !verdict || shownId !== verdictId || stroke || !verdict.ok || !(verdict.status === "solved" || verdict.status === "unsolvable")) return;
    const { hps, position } = shownField();
    if (position < 0) return;
    const cells = doc.cells.map((code, i) => code === HARD ? HARD : code === HOLE || hps[i] <= 0 ? HOLE : (i === position ? START : 0) + hps[i]);
    const alive = cells.filter((c) => c !== HOLE && c !== HARD).length;
    if (alive < 2) return;
    const key = position + ":" + cells.join(",") + ":" + doc.width;
    const known = trapReplies.get(key);
    if (known) {
      if (known.ok) traps = { at: position, moves: known.moves };
      return;
    }
    // The four searches run off the page's thread; the marks appear when they come back.
    if (trapsAsked !== key && trapsWorker) {
      trapsAsked = key;
      trapsWorker.postMessage({ key, limit: TRAP_LIMIT, traps: JSON.stringify({ width: doc.width, height: doc.height, cells }) });
    }
  }
  const trapReplies = new Map(); // position key -> the module's reply, the latest few
  let trapsAsked = null;
  let trapsWorker = null;

  function startTrapsWorker() {
    trapsWorker = new Worker("editor-worker.js");
    trapsWorker.postMessage({ module: wasmModule, shipped: null });
    trapsWorker.onmessage = (event) => {
      const { trapsKey, reply } = event.data;
      if (trapsKey === undefined) return;
      trapReplies.set(trapsKey, reply);
      if (trapReplies.size > 64) trapReplies.delete(trapReplies.keys().next().value);
      if (trapsAsked === trapsKey) trapsAsked = null;
      render();
    };
  }

  function showTraps() {
    const list = $("traps");
    list.textContent = "";
    $("traps-panel").hidden = !traps;
    if (!traps) return;
    $("traps-from").textContent = probe ? t("traps.from_square", { row: Math.floor(traps.at / doc.width) + 1, column: traps.at % doc.width + 1 })
      : step === 0 ? t("traps.from_start") : t("traps.from_step", { count: step });
    for (const m of traps.moves) {
      const li = document.createElement("li");
      li.className = "trap " + m.outcome;
      li.dataset.move = m.move;
      const outcome = m.outcome === "wins" && m.won ? t("traps.won") :
        m.outcome === "wins" && m.fewest !== null ? t("traps.wins", { count: m.fewest }) : t(OUTCOME_KEY[m.outcome] || "traps.unknown");
      li.textContent = ARROW[m.move] + " " + t(MOVE_KEY[m.move]) + ": " + outcome;
      list.appendChild(li);
    }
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
      putMirrored(x, y, code === null ? codeFor(at(x, y)) : code);
      if (x === to.col && y === to.row) break;
      const e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
  }

  // A line or rectangle follows the pointer from where it went down: the field as it was, redrawn
  // with the shape to the square under the pointer.
  function paintShape(to) {
    const code = stroke.erase ? HOLE : null;
    if (shape === "line" || shape === "rect") {
      doc.cells = stroke.cells.slice();
      if (shape === "line") paintLine(stroke.anchor, to, code);
      else paintRect(stroke.anchor, to, code);
    } else {
      paintLine(stroke.last, to, code);
    }
  }

  // The character put on a block of the field shown, to see what each swipe does from there.
  function placeProbe(sq) {
    const { hps } = shownField();
    const i = sq.row * doc.width + sq.col;
    probe = doc.cells[i] !== HARD && hps[i] > 0 ? { ...sq } : null;
    render();
  }

  board.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 && e.button !== 2) return;
    const sq = squareAt(e.clientX, e.clientY);
    if (!sq) return;
    e.preventDefault();
    board.focus({ preventScroll: true });
    board.classList.remove("keyboard");
    cursor = { ...sq };
    if (tool === "probe") return placeProbe(sq);
    probe = null;
    const erase = e.button === 2;
    if (shape === "fill") {
      change(() => fillFrom(sq.col, sq.row, erase ? HOLE : null));
      return;
    }
    board.setPointerCapture(e.pointerId);
    stroke = { before: beginChange(), last: sq, anchor: sq, cells: doc.cells.slice(), erase, id: e.pointerId };
    paintShape(sq);
    step = 0;
    render();
  });
  board.addEventListener("pointermove", (e) => {
    if (!stroke || e.pointerId !== stroke.id) return;
    const sq = squareAt(e.clientX, e.clientY);
    if (!sq || (sq.col === stroke.last.col && sq.row === stroke.last.row)) return;
    paintShape(sq);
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
      if (tool === "probe") placeProbe(cursor);
      else change(() => putMirrored(cursor.col, cursor.row, codeFor(at(cursor.col, cursor.row))));
    } else if (/^[1-9]$/.test(e.key)) {
      hp = Number(e.key);
      if (tool !== "start") tool = "block";
      change(() => putMirrored(cursor.col, cursor.row, codeFor(at(cursor.col, cursor.row))));
    } else if (e.key === "s" || e.key === "S") {
      const here = at(cursor.col, cursor.row);
      if (hpOf(here) > 0) hp = hpOf(here);
      tool = "start";
      change(() => putMirrored(cursor.col, cursor.row, START + hp));
    } else if (e.key === "x" || e.key === "X") {
      tool = "hard";
      change(() => putMirrored(cursor.col, cursor.row, HARD));
    } else if (e.key === "0" || e.key === "." || e.key === "Delete" || e.key === "Backspace") {
      change(() => putMirrored(cursor.col, cursor.row, HOLE));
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
    probe = null;
    sameAs = null;
    hook.same = null;
    highlighted = [];
    saveDraft();
    render();
    requestVerdict();
  }

  // Workers that judge drawings: the one at work, and a spare that has its module up and its search
  // code optimised already, so replacing a busy worker costs nothing on the way to the next verdict.
  function makeWorker() {
    const w = new Worker("editor-worker.js");
    w.postMessage({ module: wasmModule, shipped });
    w.onmessage = (event) => {
      if (w !== worker) return;
      const { id, verdict: v, workerMs, deeper } = event.data;
      if ("grade" in event.data) {
        workerBusy = !!event.data.more;
        if (id === verdictId) showGrade(event.data.grade);
        return;
      }
      if ("same" in event.data) {
        workerBusy = false;
        if (id === verdictId) showSame(event.data.same);
        return;
      }
      workerBusy = !!deeper;
      if (id !== verdictId) return;
      const sent = pending.get(id);
      if (!deeper) pending.clear();
      shownId = id;
      showVerdict(v, sent === undefined ? null : performance.now() - sent, workerMs);
      if (deeper && v.status !== "solved") setStatus("pending", t("status.searching"));
    };
    w.onerror = (e) => {
      if (w !== worker) return;
      workerBusy = false;
      setStatus("error", t("status.solver_stopped", { error: e.message || "?" }));
    };
    return w;
  }

  function startWorker() {
    if (worker) worker.terminate();
    worker = spare || makeWorker();
    spare = makeWorker();
    workerBusy = false;
  }
  let spare = null;

  const pending = new Map(); // verdict id -> time the drawing changed

  // A drawing that changes while the worker still judges the last one makes that work worthless: the
  // worker is replaced instead of queued behind it, so the newest drawing is always next.
  function requestVerdict() {
    if (!wasmModule) return;
    if (workerBusy) startWorker();
    const id = ++verdictId;
    pending.set(id, performance.now());
    workerBusy = true;
    worker.postMessage({ id, doc: JSON.stringify(docForModule()) });
    // Most verdicts arrive before a person would notice; only a slow one says it is working.
    clearTimeout(slowTimer);
    slowTimer = setTimeout(() => { if (shownId !== id) setStatus("pending", t("status.solving")); }, 150);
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

  function showVerdict(v, latency, workerMs, again = false) {
    verdict = v;
    step = Math.min(step, v.steps ? v.steps.length : 0);
    hook.verdict = v;
    if (!again) hook.verdicts += 1;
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
    $("states").textContent = v.ok && v.states ? number(v.states) : "–";
    $("blocks").textContent = v.ok ? number(v.blocks) : "–";
    if (!v.ok) {
      setStatus("invalid", t("status.invalid"));
      addReason(v.error.replace(/^level file '[^']*' /, ""), []);
    } else if (v.status === "solved") {
      setStatus("solved", v.fewest === 0 ? t("status.already_won") : t("status.solvable"));
      $("fewest").textContent = number(v.fewest);
      $("grade").textContent = hook.info && hook.info.grader ? "…" : "–";
      showSolution();
    } else if (v.status === "unsolvable") {
      setStatus("unsolvable", t("status.unsolvable"));
      for (const r of v.reasons) addReason(r.text, r.cells);
      if (!v.reasons.length) addReason(v.explored ? t("reason.no_order") : t("reason.too_many"), []);
    } else {
      setStatus("gave-up", t("status.gave_up"));
      addReason(t("reason.gave_up", { count: v.states }), []);
    }
    if (latency !== null)
      $("timing").textContent = t("verdict.timing", { ms: Math.round(latency), solver: Math.round(v.ms || workerMs || 0) });
    if (v === verdict && hook.grade !== undefined && lastGrade && lastGrade.id === shownId) showGrade(lastGrade.grade);
    showShipped();
    render();
  }

  let lastGrade = null;

  // The shipped set beside the drawing: the shipped levels that are the same puzzle, and where the
  // drawing's choice difficulty would sit on the ordered levels' curve.
  function showSame(same) {
    sameAs = same;
    hook.same = same;
    showShipped();
  }

  // The ordered levels' choice difficulty, smoothed over a few neighbours so one odd level does not
  // move the answer; a drawing sits at the first level whose smoothed difficulty reaches its own.
  function curvePlace(difficulty) {
    const curve = shipped && shipped.ordered.filter((l) => typeof l.choice_difficulty === "number");
    if (!curve || !curve.length) return null;
    const half = 3;
    const smooth = curve.map((_, i) => {
      const part = curve.slice(Math.max(0, i - half), i + half + 1);
      return part.reduce((sum, l) => sum + l.choice_difficulty, 0) / part.length;
    });
    const at = smooth.findIndex((d) => d >= difficulty);
    return at < 0 ? { number: curve[curve.length - 1].number, beyond: true } : { number: curve[at].number, beyond: false };
  }

  function showShipped() {
    const box = $("shipped");
    box.textContent = "";
    const lines = [];
    const grade = hook.grade;
    if (sameAs && sameAs.length) {
      for (const s of sameAs)
        lines.push(["same", s.list === "pool" ? t("shipped.same_pool", { n: s.number, name: s.name }) : t("shipped.same", { n: s.number, name: s.name })]);
    }
    if (grade && grade.status === "graded" && typeof grade.choice_difficulty === "number") {
      const place = curvePlace(grade.choice_difficulty);
      hook.curve = place;
      if (place) lines.push(["curve", t(place.beyond ? "shipped.beyond" : "shipped.near", { n: place.number })]);
    } else {
      hook.curve = null;
    }
    for (const [kind, text] of lines) {
      const p = document.createElement("p");
      p.className = kind;
      p.textContent = text;
      box.appendChild(p);
    }
  }

  // The grader's difficulty, with what it is made of on hover and under the figures.
  function showGrade(grade) {
    hook.grade = grade;
    lastGrade = { id: shownId, grade };
    showShipped();
    const box = $("grade");
    const detail = $("grade-detail");
    if (!grade || grade.status !== "graded") {
      box.textContent = "–";
      box.title = grade ? t("grade.not_graded", { count: grade.states }) : "";
      detail.textContent = "";
      return;
    }
    box.textContent = number(grade.difficulty, 1);
    const parts = [
      t("grade.solutions", { count: grade.solutions }),
      t("grade.dead_ends", { percent: Math.round(grade.dead_end_ratio * 100) }),
      t("grade.branching", { value: number(grade.branching, 1) }),
    ];
    if (typeof grade.trap_steps === "number") parts.push(t("grade.traps", { count: grade.trap_steps }));
    if (typeof grade.decision_steps === "number") parts.push(t("grade.decisions", { count: grade.decision_steps }));
    if (grade.mechanics.length) parts.push(grade.mechanics.map((m) => (MECHANIC_KEY[m] ? t(MECHANIC_KEY[m]) : m)).join(", "));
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
      b.title = t("solution.swipe", { n: i + 1, move: t(MOVE_KEY[s.move]) });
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
    probe = null;
    step = Math.max(0, Math.min(verdict.steps.length, n));
    updateStepper();
    render();
  }

  function updateStepper() {
    if (!solutionShown()) return;
    const n = verdict.steps.length;
    $("step-count").textContent = number(step) + " / " + number(n);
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
      notify(t("notice.too_large", { file: file || t("notice.the_text"), bytes: MAX_TEXT }));
      return false;
    }
    const reply = JSON.parse(levels.ccall("levels_open", "string", ["string", "string"], [text, file || "pasted.level"]));
    if (!reply.ok) {
      notify(t("notice.cannot_open", { what: file || t("notice.the_pasted"), error: reply.error.replace(/^level file '[^']*' /, "") }));
      return false;
    }
    if (reply.doc.width > MAX_SIDE || reply.doc.height > MAX_SIDE) {
      notify(t("notice.too_wide", { max: MAX_SIDE, width: reply.doc.width, height: reply.doc.height }));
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

  // ---- the levels kept in the browser ---------------------------------------------------------------

  // A stored drawing as the editor can use it, or null when it is not one.
  function validDoc(d) {
    const valid = d && Number.isInteger(d.width) && Number.isInteger(d.height) && d.width >= 1 && d.height >= 1 &&
                  d.width <= MAX_SIDE && d.height <= MAX_SIDE && Array.isArray(d.cells) &&
                  d.cells.length === d.width * d.height && d.cells.every((c) => Number.isInteger(c) && c >= 0 && c <= HARD);
    if (!valid) return null;
    return { name: String(d.name || ""), file: String(d.file || ""), preamble: Array.isArray(d.preamble) ? d.preamble.map(String) : [],
             notes: Array.isArray(d.notes) ? d.notes.filter((n) => n && Number.isInteger(n.row)).map((n) => ({ row: n.row, text: String(n.text) })) : [],
             width: d.width, height: d.height, cells: d.cells.slice() };
  }

  const newId = () => Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  const entryOf = (d) => ({ id: newId(), doc: d, tool: "block", hp: 1 });
  const currentEntry = () => library.items.find((e) => e.id === library.current);

  function saveDraft() {
    if (!library) return;
    const entry = currentEntry();
    if (entry) Object.assign(entry, { doc, tool: tool === "probe" ? "block" : tool, hp });
    try {
      localStorage.setItem(LIBRARY_KEY, JSON.stringify(library));
      // Only once the list holds it does the old single draft go.
      localStorage.removeItem(DRAFT_KEY);
    } catch (e) {
      notify(t("notice.not_kept", { error: e.name }));
    }
    renderLibrary();
  }

  function readStored(key) {
    let text = null;
    try { text = localStorage.getItem(key); } catch (e) { return { text: null, value: null }; }
    try { return { text, value: JSON.parse(text || "null") }; } catch (e) { return { text, value: undefined }; }
  }

  // The list as stored; a damaged one is kept aside under a name of its own (never overwritten) and the
  // list starts afresh. The single draft of an earlier version of the page becomes the first entry.
  function loadLibrary() {
    const stored = readStored(LIBRARY_KEY);
    const items = [];
    let current = null;
    const value = stored.value;
    if (value && Array.isArray(value.items)) {
      for (const e of value.items) {
        const d = e && typeof e.id === "string" && validDoc(e.doc);
        if (!d) continue;
        items.push({ id: e.id, doc: d, tool: ["block", "start", "hard", "hole"].includes(e.tool) ? e.tool : "block",
                     hp: Number.isInteger(e.hp) && e.hp >= 1 && e.hp <= 9 ? e.hp : 1 });
      }
      current = value.current;
    } else if (stored.text !== null && stored.text !== undefined) {
      try { localStorage.setItem(LIBRARY_KEY + ".damaged-" + Date.now(), stored.text); } catch (e) { /* nowhere else to keep it */ }
    }
    const draft = readStored(DRAFT_KEY).value;
    const drafted = draft && validDoc(draft.doc);
    if (drafted) {
      const entry = entryOf(drafted);
      if (["block", "start", "hard", "hole"].includes(draft.tool)) entry.tool = draft.tool;
      if (Number.isInteger(draft.hp) && draft.hp >= 1 && draft.hp <= 9) entry.hp = draft.hp;
      items.unshift(entry);
      current = entry.id;
    }
    if (!items.length) items.push(entryOf(starter()));
    library = { current: items.some((e) => e.id === current) ? current : items[0].id, items };
    useEntry(currentEntry());
    if (drafted) saveDraft();
  }

  function useEntry(entry) {
    doc = validDoc(entry.doc) || starter();
    tool = entry.tool;
    hp = entry.hp;
    cursor = { col: 0, row: 0 };
    undoStack.length = 0;
    redoStack.length = 0;
  }

  function selectLevel(id) {
    if (id === library.current || !library.items.some((e) => e.id === id)) return;
    saveDraft();
    library.current = id;
    useEntry(currentEntry());
    verdict = null;
    changed();
  }

  function addLevel(d) {
    saveDraft();
    const entry = entryOf(d);
    library.items.push(entry);
    library.current = entry.id;
    useEntry(entry);
    verdict = null;
    changed();
    return entry;
  }

  const levelTitle = (d) => d.name.trim() || t("levels.untitled");

  function renderLibrary() {
    const list = $("level-list");
    if (!list || !library) return;
    list.textContent = "";
    for (const e of library.items) {
      const li = document.createElement("li");
      const b = document.createElement("button");
      b.type = "button";
      b.dataset.id = e.id;
      b.textContent = levelTitle(e.id === library.current ? doc : e.doc);
      b.setAttribute("aria-current", e.id === library.current ? "true" : "false");
      b.classList.toggle("on", e.id === library.current);
      b.addEventListener("click", () => selectLevel(e.id));
      li.appendChild(b);
      list.appendChild(li);
    }
  }

  // A question in the page's own dialog: resolves true (or the text typed) when the designer takes `ok`.
  function ask(title, text, ok, withInput) {
    const dialog = $("ask-dialog");
    $("ask-title").textContent = title;
    $("ask-text").textContent = text;
    $("ask-text").hidden = !text;
    $("ask-ok").textContent = ok;
    const input = $("ask-input");
    input.hidden = withInput === undefined;
    input.value = withInput || "";
    dialog.returnValue = "";
    dialog.showModal();
    if (withInput !== undefined) input.select();
    return new Promise((resolve) => {
      dialog.addEventListener("close", () =>
        resolve(dialog.returnValue === "ok" ? (withInput === undefined ? true : input.value) : false), { once: true });
    });
  }

  // Saving, sharing or play-testing a level the solver proved cannot be won (or one that is not a level
  // yet) asks first; the designer may still go on.
  async function warnedOk(action) {
    // A verdict on its way is waited for a moment, so a quick click does not slip past the warning.
    for (let waited = 0; shownId !== verdictId && waited < 5000; waited += 50) await new Promise((r) => setTimeout(r, 50));
    const v = verdict;
    const current = v && shownId === verdictId;
    if (!current || !(v.ok === false || v.status === "unsolvable")) return true;
    hook.warned = action;
    const why = v.ok === false ? t("warn.not_level") : t("warn.unsolvable");
    return (await ask(t("warn.title"), why, t(WARN_KEY[action]))) === true;
  }

  function starter() {
    // A first drawing that already shows what the page does: a small solvable level.
    const d = newDocument(5, 5);
    d.name = t("levels.first_name");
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
    if (file.size > MAX_TEXT) return notify(t("notice.too_large", { file: file.name, bytes: MAX_TEXT }));
    openText(await file.text(), file.name);
  });
  $("save").addEventListener("click", async () => { if (await warnedOk("save")) download(); });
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

  // The level's text in an address: base64url of its UTF-8, as the game's ?level= reads it.
  function levelParam() {
    const text = writeText();
    if (!text) return "";
    let binary = "";
    for (const b of new TextEncoder().encode(text)) binary += String.fromCharCode(b);
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function textOfParam(param) {
    const binary = atob(param.replace(/-/g, "+").replace(/_/g, "/"));
    return new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
  }

  $("playtest").addEventListener("click", async () => {
    const param = levelParam();
    if (!param || !(await warnedOk("playtest"))) return;
    saveDraft();
    location.href = "index.html?level=" + param + (language !== "en" ? "&lang=" + encodeURIComponent(language) : "");
  });

  // A link that opens this level in the editor of whoever follows it (beside the game's play-test
  // address, which holds the same text).
  $("share").addEventListener("click", async () => {
    const param = levelParam();
    if (!param || !(await warnedOk("share"))) return;
    const link = new URL("editor.html?level=" + param, location.href).href;
    hook.shared = link;
    $("share-link").value = link;
    $("share-play").href = new URL("index.html?level=" + param, location.href).href;
    $("share-dialog").showModal();
    $("share-link").select();
  });
  $("share-copy").addEventListener("click", (e) => {
    e.preventDefault();
    $("share-link").select();
    if (navigator.clipboard) navigator.clipboard.writeText($("share-link").value).catch(() => {});
    $("share-copy").textContent = t("share.copied");
  });
  $("share-dialog").addEventListener("close", () => { $("share-copy").textContent = t("share.copy"); });

  // A level that came in a link: a new entry in the list, or the entry that already holds it.
  function openShared(param) {
    let text;
    try {
      text = textOfParam(param);
    } catch (e) {
      notify(t("notice.bad_link"));
      return;
    }
    const reply = JSON.parse(levels.ccall("levels_open", "string", ["string", "string"], [text, "shared.level"]));
    if (!reply.ok) return notify(t("notice.cannot_open", { what: t("notice.the_link"), error: reply.error.replace(/^level file '[^']*' /, "") }));
    if (reply.doc.width > MAX_SIDE || reply.doc.height > MAX_SIDE)
      return notify(t("notice.too_wide", { max: MAX_SIDE, width: reply.doc.width, height: reply.doc.height }));
    const same = library.items.find((e) => e.doc.name === reply.doc.name && e.doc.width === reply.doc.width &&
      e.doc.height === reply.doc.height && e.doc.cells.every((c, i) => c === reply.doc.cells[i]));
    if (same) selectLevel(same.id);
    else addLevel(Object.assign(reply.doc, { file: "" }));
  }

  // Enter in the dialog's text field takes the dialog's answer, not its first button (Cancel).
  $("ask-input").addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    $("ask-dialog").close("ok");
  });

  $("level-new").addEventListener("click", () => { const d = newDocument(); d.name = ""; addLevel(d); $("name").focus(); });
  $("level-duplicate").addEventListener("click", () => {
    const copy = JSON.parse(JSON.stringify(doc));
    copy.name = t("levels.copy_of", { name: levelTitle(doc) });
    copy.file = "";
    addLevel(copy);
  });
  $("level-rename").addEventListener("click", async () => {
    const name = await ask(t("levels.rename_title"), "", t("levels.rename_ok"), doc.name);
    if (name === false) return;
    change(() => { doc.name = String(name).slice(0, 60); doc.file = ""; });
  });
  $("level-delete").addEventListener("click", async () => {
    if (!(await ask(t("levels.delete_title", { name: levelTitle(doc) }), t("levels.delete_text"), t("levels.delete_ok")))) return;
    const at = library.items.findIndex((e) => e.id === library.current);
    library.items.splice(at, 1);
    if (!library.items.length) library.items.push(entryOf(newDocument()));
    const next = library.items[Math.min(at, library.items.length - 1)];
    library.current = next.id;
    useEntry(next);
    verdict = null;
    changed();
  });

  for (const b of document.querySelectorAll(".tool"))
    b.addEventListener("click", () => { tool = b.dataset.tool; if (tool !== "probe") probe = null; saveDraft(); render(); });
  for (const b of document.querySelectorAll(".shape"))
    b.addEventListener("click", () => { shape = b.dataset.shape; if (tool === "probe") tool = "block"; render(); });
  for (const b of document.querySelectorAll(".symmetry"))
    b.addEventListener("click", () => { symmetry = b.dataset.symmetry; render(); });
  for (const b of document.querySelectorAll("[data-transform]"))
    b.addEventListener("click", () => transform(b.dataset.transform));
  const hpButtons = document.querySelector(".hp-buttons");
  for (let n = 1; n <= 9; ++n) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = n;
    b.dataset.hp = n;
    b.setAttribute("role", "radio");
    b.addEventListener("click", () => { hp = n; if (tool === "hole" || tool === "hard" || tool === "probe") tool = "block"; saveDraft(); render(); });
    hpButtons.appendChild(b);
  }
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  $("clear").addEventListener("click", () => change(() => doc.cells.fill(HOLE)));
  for (const b of document.querySelectorAll(".edge button"))
    b.addEventListener("click", () => resize(b.dataset.edge, Number(b.dataset.delta)));
  $("language").addEventListener("change", () => setLanguage($("language").value, true));
  window.addEventListener("resize", () => render());

  // ---- start ---------------------------------------------------------------------------------------

  (async function start() {
    await setLanguage(chosenLanguage(), false);
    for (const b of document.querySelectorAll(".hp-buttons button"))
      b.setAttribute("aria-label", t("square.hit_points", { count: Number(b.dataset.hp) }));
    loadLibrary();
    renderLibrary();
    // The file's own text (its comments too) in view beside the field where there is room for it.
    if (!matchMedia("(max-width: 760px)").matches) $("text-panel").open = true;
    render();
    try {
      const response = fetch("levels.wasm");
      const shippedReply = fetch("editor-shipped.json").then((r) => (r.ok ? r.json() : null)).catch(() => null);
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
      const set = await shippedReply;
      shipped = set && Array.isArray(set.ordered) && Array.isArray(set.pool) ? set : null;
      hook.shipped = shipped ? { ordered: shipped.ordered.length, pool: shipped.pool.length } : null;
      startWorker();
      startTrapsWorker();
      hook.ready = true;
      const params = new URLSearchParams(location.search);
      const shared = params.get("level");
      if (shared) {
        // Once taken into the list, the link's level is not added again by a reload.
        params.delete("level");
        history.replaceState(null, "", location.pathname + (params.toString() ? "?" + params : "") + location.hash);
        openShared(shared);
      }
      requestVerdict();
    } catch (e) {
      hook.error = String(e);
      setStatus("error", t("status.no_module", { error: String(e) }));
    }
  })();
})();
