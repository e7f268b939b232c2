// The protocol's own Node clients against vantrel-collect and against the game: events from
// @snowplow/node-tracker are stored and reported, and the game's payload for an event matches, field
// by field, what @snowplow/tracker-core builds for the same event, as the game posts it.
import assert from "node:assert/strict";
import http from "node:http";
import path from "node:path";
import { test } from "node:test";
import { newTracker, buildSelfDescribingEvent } from "@snowplow/node-tracker";
import { trackerCore, buildSelfDescribingEvent as coreSelfDescribing } from "@snowplow/tracker-core";
import { GAME_TZ, playDailyAsync, playGameAsync, report, startCollector, tempDir } from "./harness.mjs";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const schema = (name) => `iglu:app.vantrel/${name}/jsonschema/1-0-0`;

test("events from the Node tracker are stored once and reported", async () => {
  const dir = tempDir("node-tracker");
  const db = path.join(dir, "events.db");
  const collector = await startCollector(db);
  try {
    // POST with plain JSON, POST with base64 (ue_px), and the GET pixel.
    const emitters = [
      [{ eventMethod: "post", bufferSize: 1 }, false],
      [{ eventMethod: "post", bufferSize: 1 }, true],
      [{ eventMethod: "get" }, true],
    ];
    let level = 0;
    for (const [emitter, encodeBase64] of emitters) {
      level += 1;
      const tracker = newTracker({ namespace: "studio", appId: "vantrel", encodeBase64 }, {
        endpoint: "127.0.0.1", protocol: "http", port: collector.port, ...emitter,
      });
      tracker.setDomainUserId(`player-${level}`);
      tracker.setSessionId("00000000-0000-4000-8000-000000000001");
      tracker.setSessionIndex(1);
      tracker.setPlatform("pc");
      const base = { level_number: level, level_file: `node-${level}.level`, blocks_left: 3, highest_combo: 1 };
      tracker.track(buildSelfDescribingEvent({ event: { schema: schema("level_start"), data: { ...base, swipes: 0, duration_ms: 0 } } }));
      tracker.track(buildSelfDescribingEvent({ event: { schema: schema("level_finish"),
        data: { ...base, result: level === 2 ? "lose" : "win", swipes: 3 * level, duration_ms: 1000 * level } } }));
      await tracker.flush();
    }
    const health = await collector.health();
    assert.equal(health.stored, 6, JSON.stringify(health));
    assert.equal(health.bad, 0);

    const html = report(db, path.join(dir, "report.html"));
    const rows = [...html.matchAll(/<tr><td>(\d+)<\/td><td class="file">([^<]*)<\/td><td>(\d+)<\/td><td>(\d+)<\/td><td>(\d+)<\/td>/g)]
      .map((m) => m.slice(1, 6).join(" "));
    assert.deepEqual(rows, ["1 node-1.level 1 1 0", "2 node-2.level 1 0 1", "3 node-3.level 1 1 0"]);
  } finally {
    await collector.stop();
  }
});

// A collector of the test's own that answers 200 and keeps every event posted, as sent.
function startCapture() {
  const events = [];
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (c) => { body += c; });
    req.on("end", () => {
      const doc = JSON.parse(body);
      assert.equal(doc.schema, "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-4");
      events.push(...doc.data);
      res.writeHead(200);
      res.end("ok");
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    events, url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

const size = (text) => text.split("x").map(Number);

test("the game's payload is the one tracker-core builds for the same event", async (t) => {
  const capture = await startCapture();
  t.after(() => capture.close());
  // Every kind of event the game sends: a level's start and finish, and on the day's level a hint and
  // the streak it starts.
  await playGameAsync(tempDir("payload"), 1, capture.url);
  await playDailyAsync(tempDir("payload-daily"), "2027-01-06", capture.url);
  const names = new Set(capture.events.map((e) => JSON.parse(e.ue_pr).data.schema));
  for (const name of ["level_start", "level_finish", "hint_used", "streak_changed"])
    assert.ok(names.has(schema(name)), `${name} was sent: ${[...names]}`);

  for (const sent of capture.events) {
    // The send time is the emitter's, not the core's: every event has it, no earlier than its own time.
    const { stm, ...game } = sent;
    assert.match(stm ?? "", /^\d{13}$/, "stm on every sent event");
    assert.ok(Number(stm) >= Number(game.dtm), `stm ${stm} before dtm ${game.dtm}`);
    // What the device says of itself, natively: the tracker, its zone, the game's language, its window.
    assert.equal(game.tv, "cpp-0.2.0");
    assert.equal(game.tz, GAME_TZ);
    assert.match(game.lang ?? "", /^[a-z]{2}/);
    assert.match(game.vp ?? "", /^\d+x\d+$/);
    const contexts = JSON.parse(game.co);
    assert.deepEqual(contexts.data.map((c) => c.schema), ["iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-0-0"]);
    assert.ok(contexts.data[0].data.version && contexts.data[0].data.build, game.co);

    let built;
    const core = trackerCore({ base64: false, callback: (pb) => { built = pb; } });
    core.setPlatform(game.p);
    core.setAppId(game.aid);
    core.setTrackerVersion(game.tv);
    core.setTimezone(game.tz);
    core.setLang(game.lang);
    if (game.res) core.setScreenResolution(...size(game.res));
    core.setViewport(...size(game.vp));
    core.addPayloadPair("duid", game.duid);
    core.addPayloadPair("sid", game.sid);
    core.addPayloadPair("vid", game.vid);
    const ue = JSON.parse(game.ue_pr);
    const payload = core.track(coreSelfDescribing({ event: ue.data }), contexts.data, { type: "dtm", value: Number(game.dtm) });
    assert.ok(built);
    assert.deepEqual(Object.keys(game).sort(), Object.keys(payload).sort());
    for (const [key, value] of Object.entries(payload)) {
      assert.equal(typeof game[key], "string", `${key} is a string`);
      if (key === "eid") {
        assert.match(game.eid, UUID);
        assert.match(value, UUID);
      } else {
        assert.equal(game[key], String(value), `field ${key}`);
      }
    }
  }
});
