// Every event the real game sends, checked against the schemas in the repository's schemas/ folder
// with Ajv, a general JSON Schema validator, as a studio's pipeline would check them; and the
// collector, which checks them with its own validator, refuses none of them.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import Ajv from "ajv";
import { journalEvents, playDaily, playGame, repoRoot, startCollector, tempDir } from "./harness.mjs";

const UNSTRUCT = /^iglu:com\.snowplowanalytics\.snowplow\/unstruct_event\/jsonschema\/1-0-\d+$/;
const CONTEXTS = /^iglu:com\.snowplowanalytics\.snowplow\/contexts\/jsonschema\/1-0-\d+$/;

// iglu address -> compiled validator, from the registry layout vendor/name/jsonschema/version.
function loadSchemas() {
  // The registry's own meta-schema is not Ajv's: the schemas are checked as the JSON Schema they are.
  const ajv = new Ajv({ strict: false, allErrors: true });
  const root = path.join(repoRoot, "schemas");
  const schemas = new Map();
  for (const vendor of fs.readdirSync(root)) {
    for (const name of fs.readdirSync(path.join(root, vendor))) {
      const dir = path.join(root, vendor, name, "jsonschema");
      for (const version of fs.readdirSync(dir)) {
        const doc = JSON.parse(fs.readFileSync(path.join(dir, version), "utf8"));
        assert.deepEqual(doc.self, { vendor, name, format: "jsonschema", version }, `${vendor}/${name} names itself`);
        const { $schema, ...schema } = doc;
        assert.match($schema, /self-desc\/schema\/jsonschema\/1-0-0#$/);
        schemas.set(`iglu:${vendor}/${name}/jsonschema/${version}`, ajv.compile(schema));
      }
    }
  }
  return schemas;
}

function check(schemas, sd, what) {
  const validate = schemas.get(sd.schema);
  assert.ok(validate, `${what}: a schema for ${sd.schema}`);
  assert.ok(validate(sd.data), `${what} ${sd.schema}: ${JSON.stringify(validate.errors)} in ${JSON.stringify(sd.data)}`);
}

test("every event the game sends matches its schema", async () => {
  const schemas = loadSchemas();
  assert.ok(schemas.size >= 6);
  const dir = tempDir("schemas");
  // No collector: the events stay in the journal. The day's level won after a hint adds hint_used and
  // streak_changed to the levels' own events.
  playGame(path.join(dir, "device"), 3);
  playDaily(path.join(dir, "daily"), "2027-01-06");
  const events = [...journalEvents(path.join(dir, "device")), ...journalEvents(path.join(dir, "daily"))];
  assert.ok(events.length >= 10, `${events.length} events`);
  const seen = new Set();
  for (const event of events) {
    const ue = JSON.parse(event.ue_pr ?? Buffer.from(event.ue_px, "base64url").toString());
    assert.match(ue.schema, UNSTRUCT);
    check(schemas, ue.data, "event");
    seen.add(ue.data.schema.split("/")[1]);
    const co = event.co ?? (event.cx && Buffer.from(event.cx, "base64url").toString());
    if (co) {
      const contexts = JSON.parse(co);
      assert.match(contexts.schema, CONTEXTS);
      for (const entity of contexts.data) check(schemas, entity, "context");
    }
  }

  assert.deepEqual([...seen].sort(), ["hint_used", "level_finish", "level_start", "streak_changed"]);

  // The same games against the collector: nothing refused.
  const collector = await startCollector(path.join(dir, "events.db"));
  try {
    playGame(path.join(dir, "sending"), 3, collector.url);
    playDaily(path.join(dir, "sending-daily"), "2027-01-06", collector.url);
    const health = await collector.health();
    assert.equal(health.bad, 0, JSON.stringify(health));
    assert.ok(health.stored >= 10, JSON.stringify(health));
  } finally {
    await collector.stop();
  }
});

test("values out of range are refused by the schemas", () => {
  const schemas = loadSchemas();
  const finish = schemas.get("iglu:app.vantrel/level_finish/jsonschema/1-0-0");
  const ok = { level_number: 1, result: "win", level_file: "001.level", swipes: 3, duration_ms: 900, blocks_left: 1, highest_combo: 2 };
  assert.ok(finish(ok), JSON.stringify(finish.errors));
  for (const bad of [{ swipes: -1e308 }, { level_number: -2147483648 }, { stars: 4 }, { result: "draw" }, { mode: "x" }]) {
    assert.equal(finish({ ...ok, ...bad }), false, JSON.stringify(bad));
  }
});
