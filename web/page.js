// The page shell: checks for WebGL 2, loads the game, shows its download progress and any error,
// keeps the browser from scrolling or zooming under a finger, and gives the page a small hook into
// the game's state (window.vantrel) that the browser tests read.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const loadingText = document.getElementById("loading-text");
  const progress = document.getElementById("progress");
  const errorBox = document.getElementById("error");
  const errorText = document.getElementById("error-text");
  const noticeBox = document.getElementById("notice");

  const hook = {
    readyAt: null,   // ms since navigation when the first interactive frame was drawn
    // ms since navigation at each step of the start: the glue loaded, the runtime (wasm and data)
    // ready, and the game's own steps (main, window, session).
    marks: {},
    error: null,
    notice: null,
    logs: [],
    state() {
      if (!hook.running) return { state: hook.error ? "Error" : "Loading" };
      return JSON.parse(window.Module.ccall("vantrel_query", "string", [], []));
    },
    running: false,
    // For a portal that names the player's language: a listed code ("de", "pt-BR", ...) shows it now.
    setLanguage(code) {
      return hook.running && window.Module.ccall("vantrel_set_language", "number", ["string"], [String(code)]) === 1;
    },
  };
  window.vantrel = hook;

  function showError(message) {
    hook.error = message;
    loading.classList.add("done");
    errorText.textContent = message;
    errorBox.hidden = false;
  }

  function keep(line) {
    hook.logs.push(line);
    if (hook.logs.length > 200) hook.logs.shift();
  }

  // A touch that starts on the page never scrolls, zooms or opens a menu.
  const block = (e) => e.preventDefault();
  document.addEventListener("touchmove", block, { passive: false });
  document.addEventListener("gesturestart", block, { passive: false });
  document.addEventListener("dblclick", block, { passive: false });
  document.addEventListener("contextmenu", block);

  // Only whether the browser knows WebGL 2 at all: making a context here just to throw it away costs
  // a noticeable part of the start. A device that knows it but cannot make one is told so by the game.
  function hasWebGl2() {
    return typeof window.WebGL2RenderingContext === "function";
  }
  if (typeof WebAssembly !== "object") {
    showError("This browser cannot run WebAssembly. Please open the game in a current browser.");
    return;
  }
  if (!hasWebGl2()) {
    showError("This browser or device has no WebGL 2, which the game needs to draw its 3D world. " +
              "Please try a current version of Chrome, Firefox, Safari or Edge, with hardware acceleration on.");
    return;
  }

  // A level sent by the level editor's play-test (editor.html): ?level= holds its .level text in
  // base64url. The game reads it with its own level reader and plays only that level, on progress of
  // its own; a button leads back to the editor.
  let playtestLevel = null;
  const levelParam = new URLSearchParams(location.search).get("level");
  if (levelParam !== null) {
    try {
      const binary = atob(levelParam.replace(/-/g, "+").replace(/_/g, "/"));
      if (binary.length > 65536) throw new Error("too long");
      playtestLevel = new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
    } catch (e) {
      showError("The level in this address cannot be read: it is not a level sent by the level editor.");
      return;
    }
    const back = document.createElement("a");
    back.id = "back";
    back.href = "editor.html";
    back.textContent = "‹ Editor";
    document.getElementById("stage").appendChild(back);
    hook.playtest = true;
  }

  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    showError("The graphics device was reset. Reload the page to play on; your progress is saved.");
  });

  window.Module = {
    canvas,
    playtestLevel,
    print: (text) => { keep(text); console.log(text); },
    printErr: (text) => { keep(text); console.warn(text); },
    // The data download reports "Downloading data... (done/total)".
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) progress.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])) + "%";
      if (text && !m) loadingText.textContent = text.startsWith("Running") ? "Starting…" : "Loading…";
    },
    onRuntimeInitialized() {
      hook.marks.runtime = performance.now();
      hook.running = true;
    },
    onGameReady() {
      hook.readyAt = performance.now();
      loading.classList.add("done");
      canvas.focus({ preventScroll: true });
      registerServiceWorker();
    },
    onGameError: showError,
    // A line that stays over the game while it plays on (progress that will not be kept).
    onGameNotice(text) {
      hook.notice = text;
      noticeBox.textContent = text;
      noticeBox.hidden = false;
    },
    onAbort(what) {
      showError("The game stopped unexpectedly (" + what + "). Reload the page to play on; your progress is saved.");
    },
  };

  // Installed to a home screen or not, a second visit starts from the service worker's cache. It is
  // registered once the game runs, so it never competes with the first download.
  function registerServiceWorker() {
    if ("serviceWorker" in navigator && window.isSecureContext)
      navigator.serviceWorker.register("sw.js").catch((e) => keep("service worker: " + e));
  }

  // The game's files download side by side from here on, instead of the wasm and the data waiting
  // for the glue that asks for them.
  for (const [href, as, type] of [["vantrel.wasm", "fetch", "application/wasm"], ["vantrel.data", "fetch", ""]]) {
    const link = document.createElement("link");
    link.rel = "preload";
    link.href = href;
    link.as = as;
    link.crossOrigin = "anonymous";
    if (type) link.type = type;
    document.head.appendChild(link);
  }

  const script = document.createElement("script");
  script.src = "vantrel.js";
  script.async = true;
  script.onload = () => { hook.marks.glue = performance.now(); };
  script.onerror = () => showError("The game could not be downloaded. Check the connection and reload.");
  document.body.appendChild(script);
  // The browser's first look at its time zone (the game's events carry it) sets up its date tables,
  // some 10 ms: done here, while the game's files download, instead of in the game's first level.
  setTimeout(() => {
    try { Intl.DateTimeFormat().resolvedOptions(); } catch (e) { /* the game asks again and copes */ }
  }, 0);
})();
