// Analytics from the page when it hides: each waiting batch leaves once. A fetch already under way
// keeps its batch, a beacon carries the next one, and no fetch sends the beacon's batch again on the
// way out. The collector is a small server of the test's own that holds its first answer. What the
// page sends is what a pipeline accepts: each event checked against the repository's schemas/ with Ajv.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import Ajv from "ajv";
import { openBrowser, repoRoot, Touch, waitReady, waitUntil } from "./browser.mjs";

// iglu address -> validator, from the registry layout schemas/vendor/name/jsonschema/version.
function loadSchemas() {
  const ajv = new Ajv({ strict: false, allErrors: true });
  const schemas = new Map();
  const root = path.join(repoRoot, "schemas");
  for (const vendor of fs.readdirSync(root))
    for (const name of fs.readdirSync(path.join(root, vendor)))
      for (const version of fs.readdirSync(path.join(root, vendor, name, "jsonschema"))) {
        const { $schema, ...schema } = JSON.parse(fs.readFileSync(path.join(root, vendor, name, "jsonschema", version), "utf8"));
        schemas.set(`iglu:${vendor}/${name}/jsonschema/${version}`, ajv.compile(schema));
      }
  return schemas;
}

function checkEvent(schemas, event) {
  const what = JSON.stringify(event);
  // The page's own envelope: the browser tracker, the send time, the device's zone, language and sizes.
  assert.equal(event.tv, "js-0.2.0", what);
  assert.equal(event.p, "web", what);
  assert.match(event.stm ?? "", /^\d{13}$/, what);
  assert.ok(Number(event.stm) >= Number(event.dtm), what);
  assert.ok(event.tz, what);
  assert.ok(event.lang, what);
  assert.match(event.res ?? "", /^\d+x\d+$/, what);
  assert.match(event.vp ?? "", /^\d+x\d+$/, what);
  const entities = [JSON.parse(event.ue_pr).data, ...JSON.parse(event.co).data];
  assert.equal(entities[1].schema, "iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-0-0", what);
  for (const sd of entities) {
    const validate = schemas.get(sd.schema);
    assert.ok(validate, `a schema for ${sd.schema}`);
    assert.ok(validate(sd.data), `${sd.schema}: ${JSON.stringify(validate.errors)} in ${JSON.stringify(sd.data)}`);
  }
}

function startCollector() {
  const posts = [];
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const server = http.createServer((req, res) => {
    const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "Content-Type",
                   "Access-Control-Allow-Methods": "POST" };
    if (req.method === "OPTIONS") { res.writeHead(204, cors); res.end(); return; }
    let body = "";
    req.on("data", (c) => { body += c; });
    req.on("end", async () => {
      let events = [];
      try { events = JSON.parse(body).data; } catch (e) {}
      const post = { beacon: (req.headers["content-type"] || "").startsWith("text/plain"), eids: events.map((e) => e.eid), events };
      posts.push(post);
      if (posts.length === 1) await held;  // the first fetch stays under way until told
      res.writeHead(200, cors);
      res.end("ok");
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
    resolve({ posts, release, url: `http://127.0.0.1:${server.address().port}`,
              close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }) })));
}

const hide = () => {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
  document.dispatchEvent(new Event("visibilitychange"));
};

test("a hiding page sends each waiting batch once", async (t) => {
  const session = await openBrowser();
  const collector = await startCollector();
  t.after(async () => { collector.release(); await collector.close(); await session.close(); });
  const context = await session.browser.newContext({ viewport: { width: 405, height: 720 }, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  // The player has answered the consent card already.
  await page.goto(session.url);
  await waitReady(page);
  const key = await page.evaluate(() => Object.keys(localStorage).find((k) => k.endsWith("/prefs.json")));
  assert.ok(key);
  await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({
    settings: JSON.stringify({ analytics: true, analyticsAnswered: true }) })), key);

  await page.goto(`${session.url}?collector=${encodeURIComponent(collector.url)}`);
  await waitReady(page);
  await waitUntil(page, "the first level", (st) => st.state === "WaitingForStart");
  for (let i = 0; i < 100 && collector.posts.length < 1; ++i) await new Promise((r) => setTimeout(r, 100));
  assert.equal(collector.posts.length, 1, "level_start is posted at once");
  const touch = await Touch.on(page);
  await touch.tap(0.5, 0.5);
  await waitUntil(page, "playing", (st) => st.state === "Playing");
  await touch.swipe([0.33, 0.55], [0.67, 0.55]);
  await waitUntil(page, "the win", (st) => st.result === "win");

  await page.evaluate(hide);
  for (let i = 0; i < 50 && collector.posts.length < 2; ++i) await new Promise((r) => setTimeout(r, 100));
  collector.release();
  // Well inside the quiet after a hide (10 s), in which the old sender sent the beacon's events again.
  await new Promise((r) => setTimeout(r, 1500));
  const shown = () => JSON.stringify(collector.posts.map(({ beacon, eids }) => ({ beacon, eids })));
  const sends = new Map();
  for (const post of collector.posts) for (const eid of post.eids) sends.set(eid, (sends.get(eid) || 0) + 1);
  assert.ok(collector.posts.some((p) => p.beacon), shown());
  assert.ok(sends.size >= 2, shown());
  for (const [eid, n] of sends) assert.equal(n, 1, `event ${eid} was sent ${n} times: ${shown()}`);
  const schemas = loadSchemas();
  for (const post of collector.posts) for (const event of post.events) checkEvent(schemas, event);
  await context.close();
});
