// Shared pieces of the browser tests and measurements: the page served from the built site, Debian's
// Chromium with touch, real touch gestures through the DevTools protocol, and the game's state hook.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startServer } from "../serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..");
export const siteDir = path.resolve(process.env.VANTREL_SITE || path.join(repoRoot, "build", "web", "site"));
export const outputDir = path.resolve(process.env.VANTREL_WEB_OUT || path.join(repoRoot, "build", "web", "test-output"));

// A phone held upright, at a density the software renderer draws quickly.
export const VIEWPORT = { width: 405, height: 720 };

export function chromiumPath() {
  const candidates = [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"].filter(Boolean);
  const found = candidates.find((p) => fs.existsSync(p));
  if (!found) throw new Error("no Chromium found (install Debian's chromium, or set CHROMIUM)");
  return found;
}

export async function openBrowser(root = siteDir) {
  if (!fs.existsSync(path.join(root, "index.html")))
    throw new Error(`no page in ${root}: build it with scripts/build-web`);
  const server = await startServer(root, 0, "127.0.0.1");
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // No GPU here: WebGL 2 runs on the software rasteriser.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding"],
  });
  const context = await browser.newContext({
    viewport: VIEWPORT,
    deviceScaleFactor: 1,
    isMobile: true,
    hasTouch: true,
  });
  return {
    url,
    browser,
    context,
    async close() {
      await browser.close().catch(() => {});
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

export async function waitUntil(page, what, predicate, timeoutMs = 20000) {
  const start = Date.now();
  let last;
  for (;;) {
    last = await state(page);
    if (predicate(last)) return last;
    if (Date.now() - start > timeoutMs)
      throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}; page log:\n` +
                      (await page.evaluate(() => window.vantrel.logs.slice(-20).join("\n"))));
    await page.waitForTimeout(50);
  }
}

export function state(page) {
  return page.evaluate(() => window.vantrel.state());
}

export async function waitReady(page, timeoutMs = 30000) {
  await page.waitForFunction(() => window.vantrel && (window.vantrel.readyAt !== null || window.vantrel.error !== null),
                             null, { timeout: timeoutMs, polling: 50 });
  const error = await page.evaluate(() => window.vantrel.error);
  if (error) throw new Error(`the page reports: ${error}`);
  return page.evaluate(() => window.vantrel.readyAt);
}

// Waits until the game has run `count` more frames, so each step of a gesture is seen on its own frame.
export async function frames(page, count = 1) {
  const start = (await state(page)).frames;
  await page.waitForFunction((target) => window.vantrel.state().frames >= target, start + count, { polling: 16 });
}

// Real touches: the browser turns these into touchstart/touchmove/touchend on the canvas.
export class Touch {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  static async on(page) {
    return new Touch(page, await page.context().newCDPSession(page));
  }
  async canvasBox() {
    return this.page.locator("#canvas").boundingBox();
  }
  async point(fx, fy) {
    const box = await this.canvasBox();
    return { x: box.x + fx * box.width, y: box.y + fy * box.height };
  }
  async send(type, points) {
    await this.cdp.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async tap(fx, fy) {
    const p = await this.point(fx, fy);
    await this.send("touchStart", [p]);
    await frames(this.page, 2);
    await this.send("touchEnd", []);
    await frames(this.page, 2);
  }
  // A drag from one point of the canvas to another (fractions of its size), a few frames long.
  async swipe(from, to, steps = 6) {
    const a = await this.point(from[0], from[1]);
    const b = await this.point(to[0], to[1]);
    await this.send("touchStart", [a]);
    await frames(this.page, 1);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await this.send("touchMove", [{ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t }]);
      await frames(this.page, 1);
    }
    await this.send("touchEnd", []);
    await frames(this.page, 2);
  }
  // Taps the middle of a button once it has come to rest: a card that is opening scales its buttons
  // (and overshoots), so a rectangle read mid-animation can put the finger between two of them. At rest
  // means the same rectangle on three different frames in a row.
  async tapButton(name, panel) {
    const find = (st) => (st.buttons || []).find((b) => b.name === name && (!panel || b.panel === panel));
    let seen = [];
    const s = await waitUntil(this.page, `button ${name} at rest`, (st) => {
      const b = find(st);
      if (!b) {
        seen = [];
        return false;
      }
      const last = seen[seen.length - 1];
      if (last && last.frame === st.frames) return false;
      if (last && (last.x !== b.x || last.y !== b.y || last.w !== b.w || last.h !== b.h)) seen = [];
      seen.push({ frame: st.frames, x: b.x, y: b.y, w: b.w, h: b.h });
      return seen.length >= 3;
    });
    const b = find(s);
    await this.tap(b.x + b.w / 2, b.y + b.h / 2);
  }
}

// A mouse drag in the level editor from one square of its board to another ([column, row]), in four
// steps; `ed.square(col, row)` gives a square's middle on the page.
export async function dragSquares(page, ed, from, to) {
  const a = await ed.square(...from);
  const b = await ed.square(...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (let i = 1; i <= 4; ++i) await page.mouse.move(a.x + ((b.x - a.x) * i) / 4, a.y + ((b.y - a.y) * i) / 4);
  await page.mouse.up();
}

export async function screenshot(page, name) {
  fs.mkdirSync(outputDir, { recursive: true });
  const file = path.join(outputDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
