// The page in the player's language: the browser's own languages, the address's ?lang= and the hook a
// portal calls; an unknown code changes nothing. A language's catalogue, and its font where its script
// has one of its own, are fetched beside the page only when it is shown, never with the page's package;
// English shows until they are in, without a text reported missing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frames, openBrowser, screenshot, waitReady, waitUntil } from "./browser.mjs";

const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

async function open(session, query, locale = "en-US") {
  const context = await session.browser.newContext({ ...PHONE, locale });
  const page = await context.newPage();
  const fonts = [];
  const catalogues = [];
  const arrived = [];
  page.on("request", (r) => {
    if (r.url().includes("/fonts/lang-")) fonts.push(r.url().split("/").pop());
    if (r.url().includes("/locale/")) catalogues.push(r.url().split("/").pop());
  });
  page.on("requestfinished", (r) => arrived.push(r.url().split("/").pop()));
  await page.goto(session.url + query);
  await waitReady(page);
  await waitUntil(page, "the first level", (st) => st.state === "WaitingForStart");
  return { context, page, fonts, catalogues, arrived };
}

test("the language comes from the address, the browser or a portal, and its font only when shown", async (t) => {
  const session = await openBrowser();
  t.after(() => session.close());

  await t.test("English loads no language font or catalogue", async () => {
    const { context, page, fonts, catalogues } = await open(session, "");
    assert.equal((await page.evaluate(() => window.vantrel.state())).language, "en");
    await frames(page, 10);
    assert.deepEqual(fonts, []);
    assert.deepEqual(catalogues, []);
    await context.close();
  });

  await t.test("?lang=ja shows Japanese with its own font", async () => {
    const { context, page, fonts, catalogues, arrived } = await open(session, "?lang=ja");
    const both = () => ["ja.json", "lang-ja.ttf"].every((name) => arrived.includes(name));
    for (let i = 0; i < 200 && !both(); ++i) await frames(page, 2);
    const shown = () => page.evaluate(() => window.vantrel.state().language);
    for (let i = 0; i < 50 && (await shown()) !== "ja"; ++i) await frames(page, 2);
    assert.equal(await shown(), "ja");
    assert.deepEqual(fonts, ["lang-ja.ttf"]);
    assert.deepEqual(catalogues, ["ja.json"]);
    await frames(page, 10);
    const logs = await page.evaluate(() => window.vantrel.logs);
    assert.deepEqual(logs.filter((line) => /has no text|cannot read asset|could not be loaded/.test(line)), []);
    await screenshot(page, "language-ja-phone");
    await context.close();
  });

  await t.test("the browser's own language is followed", async () => {
    const { context, page, catalogues } = await open(session, "", "de-AT");
    const shown = () => page.evaluate(() => window.vantrel.state().language);
    for (let i = 0; i < 200 && (await shown()) !== "de"; ++i) await frames(page, 2);
    assert.equal(await shown(), "de");
    assert.deepEqual(catalogues, ["de.json"]);
    await context.close();
  });

  await t.test("a code that is not listed changes nothing, and a portal's hook switches", async () => {
    const { context, page } = await open(session, "?lang=../../x");
    assert.equal((await page.evaluate(() => window.vantrel.state())).language, "en");
    assert.equal(await page.evaluate(() => window.vantrel.setLanguage("xx")), false);
    assert.equal(await page.evaluate(() => window.vantrel.setLanguage("ar")), true);
    // English stays, whole, until Arabic's catalogue and font are both in; then Arabic shows.
    const shown = () => page.evaluate(() => window.vantrel.state().language);
    for (let i = 0; i < 200 && (await shown()) !== "ar"; ++i) await frames(page, 2);
    assert.equal(await shown(), "ar");
    await frames(page, 10);
    await screenshot(page, "language-ar-phone");
    await context.close();
  });
});
