// The page in Firefox ESR and in WebKit (the engine family of phones' Safari), each in a real
// window on an X server of its own (engines.mjs): the whole level-1 match by mouse with the
// headless run's log lines, the progress kept across a reload, and a start from the offline
// copy once the page's server is gone. The taps and lines are the Chromium tests' plans
// (harness.mjs, build/web_match_plan).
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchFirefox, launchWebKit, startXvfb } from './engines.mjs';
import {
  FIRST_FRAME, decodeBothWays, gameLines, levelItem, makePlan, playPlan, serveDist, tap, waitForLine, waitForRest,
} from './harness.mjs';

// A window a little smaller than a desktop's: the software renderer draws every frame.
const VIEWPORT = { width: 400, height: 720 };

// The page has started and come to rest. Where the console is heard from the start, its
// first-frame line says so; else its rest does.
async function started(page, mark) {
  if (!page.lateConsole) await waitForLine(page, FIRST_FRAME, { from: mark, timeout: 60000 });
  assert.ok(await waitForRest(page, 60000), 'the page comes to rest');
}

async function canvasShape(page) {
  return page.evaluate(() => {
    const c = document.getElementById('game');
    return { width: c.clientWidth, height: c.clientHeight };
  });
}

// Level 2 opens from the level selection: the won level 1 is kept.
async function opensLevelTwo(page, design, mark) {
  const [x, y] = levelItem(design, 2);
  await tap(page, design, x, y, { touch: false });
  const opened = await waitForLine(page, /^On menu button 2$/, { from: mark });
  await waitForLine(page, /^host hideAd$/, { from: opened.index });   // the match scene opened
}

const engines = [
  { name: 'Firefox ESR', launch: launchFirefox },
  { name: 'WebKit', launch: launchWebKit },
];

for (const engine of engines) {
  describe(`the page in ${engine.name}`, () => {
    let xvfb, browser, server;
    before(async () => {
      xvfb = await startXvfb();
      browser = await engine.launch(xvfb.display);
      server = await serveDist();   // a server (an origin) of this engine's own: it goes away below
    });
    after(async () => {
      await browser?.close();
      await server?.close();
      await xvfb?.stop();
    });

    // (Before the test below, which takes the server away.)
    test('the pictures\' worker decodes every picture of every package; by ImageDecoder only where it gives ' +
         'the very pixels of its WebGL readback', async (t) => {
      const page = await browser.newPage(VIEWPORT);
      await page.goto(server.url);
      await started(page, 0);
      const both = await decodeBothWays(page);
      if (!both.worker) {
        await page.close();
        t.skip('no pictures\' worker here (WebKitGTK gives workers no WebGL): the page decodes on its own thread');
        return;
      }
      assert.ok(both.pictures.length > 0, 'the packages have pictures');
      // (Firefox ESR has an ImageDecoder that clears the colour of transparent pixels: its
      // worker reads every picture through WebGL.)
      assert.deepEqual(both.pictures.filter((p) => !/: (0 bytes differ|codecs: no exact ImageDecoder here)$/.test(p)), []);
      await page.close();
    });

    test('level 1 won by mouse with the headless run\'s lines; a reload keeps the progress; ' +
         'with the server gone the page starts from its offline copy', async () => {
      const page = await browser.newPage(VIEWPORT);
      const log = page.dravolinLog;
      await page.goto(server.url);
      await started(page, 0);
      const shape = await canvasShape(page);
      const plan = makePlan('win1', shape.width, shape.height);

      // Lines logged before the console was heard are not compared: those of the start.
      const from = page.lateConsole ? log.lines.length : 0;
      const expected = page.lateConsole ? plan.log.slice(plan.steps[0].lines) : plan.log;
      await playPlan(page, plan, { touch: false });
      await waitForLine(page, /^user win$/, { from });
      await waitForLine(page, /^host submitScore \d+$/, { from });
      await waitForLine(page, /^host showShareImagePath \/data\/Dravolin_Score\.jpg$/, { from, timeout: 30000 });
      assert.deepEqual(gameLines(log.lines.slice(from)), gameLines(expected));
      await waitForLine(page, /^storage: saved UserDefault\.dat$/, { from });
      assert.ok(!log.lines.some((l) => l.startsWith('storage: cannot save')), 'every push succeeded');
      assert.ok(!log.lines.some((l) => l.startsWith('AudioEngine: ')), 'every sound decoded');

      let mark = log.lines.length;
      await page.reload();
      await started(page, mark);
      await opensLevelTwo(page, plan.design, mark);

      // The offline copy is in place once the service worker controls the page.
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      await server.close();
      mark = log.lines.length;
      await page.reload();
      await started(page, mark);
      await opensLevelTwo(page, plan.design, mark);
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  });
}
