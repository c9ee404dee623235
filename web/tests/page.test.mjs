// The page in Debian's Chromium (headless, WebGL on its software GPU): whole matches by
// touch and by mouse with the headless run's log lines in the console, the share's
// download, progress across a reload, a match resumed after a reload and after a hidden tab
// was dropped, the offline start, a hidden tab, pinch zoom, the back button, the leaderboard
// and rate buttons, the options kept across a reload, and the page at rest.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import {
  DESKTOP, FIRST_FRAME, PHONE, canvasCss, distDir, gameLines, launchBrowser, levelItem, makePlan, openPage, playPlan,
  serveDist, setTabHidden, tap, waitForLine, waitForRest,
} from './harness.mjs';

let browser;
let server;
before(async () => {
  server = await serveDist();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});


async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('game');
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
}

// A whole level-1 match to the result overlay, then its share button. The console has the
// lines of the same match played headless, in the same order.
async function winLevelOne(page, shape, { touch }) {
  const css = canvasCss(shape.viewport);
  const plan = makePlan('win1', css.width, css.height);
  const download = page.waitForEvent('download', { timeout: 120000 });
  const mark = page.dravolinLog.lines.length;
  await playPlan(page, plan, { touch });
  await waitForLine(page, /^user win$/, { from: mark });
  await waitForLine(page, /^host submitScore \d+$/, { from: mark });
  await waitForLine(page, /^host showShareImagePath \/data\/Dravolin_Score\.jpg$/, { from: mark, timeout: 30000 });
  const file = await download;
  assert.equal(file.suggestedFilename(), 'Dravolin_Score.jpg');
  const bytes = readFileSync(await file.path());
  assert.ok(bytes.length > 1000, `a picture of ${bytes.length} bytes`);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], 'JPEG signature');
  assert.deepEqual(gameLines(page.dravolinLog.lines), gameLines(plan.log));
  return plan;
}

// Two pages at a time (each in a context of its own): the two whole matches take the
// longest, so they run side by side.
describe('the page in Chromium', { concurrency: 2 }, () => {
  test('level 1 won by touch at 360x740, ratio 3; the share downloads the JPEG; a reload keeps progress', async () => {
    const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      // The canvas fills the upright phone's viewport and draws at device pixels.
      assert.deepEqual(await canvasPixels(page), { width: 1080, height: 2220, cssWidth: 360, cssHeight: 740 });

      const plan = await winLevelOne(page, PHONE, { touch: true });
      await waitForLine(page, /^storage: saved UserDefault\.dat$/);
      assert.ok(!page.dravolinLog.lines.some((l) => l.startsWith('storage: cannot save')), 'every push succeeded');
      assert.ok(!page.dravolinLog.lines.some((l) => l.startsWith('AudioEngine: ')), 'every sound decoded');

      const mark = page.dravolinLog.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      await waitForRest(page, 3000);
      const [x, y] = levelItem(plan.design, 2);
      await tap(page, plan.design, x, y, { touch: true });
      const opened = await waitForLine(page, /^On menu button 2$/, { from: mark });
      await waitForLine(page, /^host hideAd$/, { from: opened.index });   // the match scene opened
    } finally {
      await context.close();
    }
  });

  test('the same match by mouse at 1280x800: a centred portrait column', async () => {
    const context = await browser.newContext({ ...DESKTOP, acceptDownloads: true });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      const css = canvasCss(DESKTOP.viewport);
      assert.deepEqual(await canvasPixels(page), { width: css.width, height: 800, cssWidth: css.width, cssHeight: 800 });
      const box = await page.locator('#game').boundingBox();
      assert.ok(Math.abs(box.x - (1280 - css.width) / 2) <= 1, `centred at ${box.x}`);
      await winLevelOne(page, DESKTOP, { touch: false });
    } finally {
      await context.close();
    }
  });

  test('level 1 won by touch at 360x740, ratio 1', async () => {
    const shape = { ...PHONE, deviceScaleFactor: 1 };
    const context = await browser.newContext({ ...shape, acceptDownloads: true });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      assert.deepEqual(await canvasPixels(page), { width: 360, height: 740, cssWidth: 360, cssHeight: 740 });
      await winLevelOne(page, shape, { touch: true });
    } finally {
      await context.close();
    }
  });

  test('after the first visit the game starts with the network off; a page at rest draws nothing; ' +
       'turned on its side it is a portrait column again', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });

      assert.ok(await waitForRest(page, 5000), 'the level selection comes to rest');
      const before = await page.evaluate(() => Module.dvFramesPresented);
      await page.waitForTimeout(1000);
      assert.equal(await page.evaluate(() => Module.dvFramesPresented), before, 'no frame while at rest');

      // The phone turned on its side: a portrait column at device pixels, drawn anew; and back.
      await page.setViewportSize({ width: 740, height: 360 });
      await page.waitForFunction((n) => Module.dvFramesPresented > n && Module.dvAtRest, before, { timeout: 5000 });
      const side = canvasCss({ width: 740, height: 360 });
      assert.deepEqual(await canvasPixels(page),
        { width: side.width * 3, height: 360 * 3, cssWidth: side.width, cssHeight: 360 });
      await page.setViewportSize(PHONE.viewport);
      await page.waitForFunction(() => document.getElementById('game').width === 1080, null, { timeout: 5000 });

      await context.setOffline(true);
      const mark = page.dravolinLog.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      assert.deepEqual(page.dravolinLog.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a new build replaces the offline copy whole: it waits while the page plays, the next start runs on it alone',
       async () => {
    // A copy of the page on a server (an origin) of its own, which then becomes the next build.
    const dir = mkdtempSync(path.join(tmpdir(), 'dravolin-dist-'));
    cpSync(distDir, dir, { recursive: true });
    const own = await startServer(dir, 0);
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, own.url);
      await waitForLine(page, FIRST_FRAME);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
      const worker = readFileSync(path.join(dir, 'sw.js'), 'utf8');
      const version = /VERSION\s*=\s*["']([0-9a-f]+)["']/.exec(worker)[1];   // (sw.js is minified)
      assert.deepEqual(await page.evaluate(() => caches.keys()), ['dravolin-' + version]);

      // The next build: its worker and page carry a new version, and its app.js says so; the
      // worker names the new files' hashes, as build-web writes them.
      const index = readFileSync(path.join(dir, 'index.html'), 'utf8');
      writeFileSync(path.join(dir, 'index.html'), index.replace(`data-build="${version}"`, `data-build="${version}ee"`));
      appendFileSync(path.join(dir, 'app.js'), "\nconsole.log('page: the next build');\n");
      const sri = (name) => 'sha256-' + createHash('sha256').update(readFileSync(path.join(dir, name))).digest('base64');
      let nextWorker = worker.replace(version, version + 'ee');
      for (const name of ['index.html', 'app.js']) {
        nextWorker = nextWorker.replace(new RegExp(`(["']${name.replace('.', '\\.')}["']\\s*,\\s*["'])sha256-[^"']+`), `$1${sri(name)}`);
      }
      assert.notEqual(nextWorker, worker.replace(version, version + 'ee'), 'the worker names its files\' hashes');
      writeFileSync(path.join(dir, 'sw.js'), nextWorker);
      let mark = page.dravolinLog.lines.length;
      // The page hears of the next build and its worker installs (then waits).
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        for (let i = 0; i < 400 && !registration.waiting; ++i) await new Promise((r) => setTimeout(r, 50));
      });
      assert.ok(await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)),
        'the next build\'s worker waits');
      assert.deepEqual(page.dravolinLog.lines.slice(mark).filter((l) => FIRST_FRAME.test(l)), [], 'the page plays on');

      mark = page.dravolinLog.lines.length;
      await page.reload();
      // It started on the old build's files, handed over, and started again on the new ones.
      const next = await waitForLine(page, /^page: the next build$/, { from: mark, timeout: 20000 });
      await waitForLine(page, FIRST_FRAME, { from: next.index });
      assert.deepEqual(await page.evaluate(() => caches.keys()), ['dravolin-' + version + 'ee']);
    } finally {
      await context.close();
      await own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('two fingers pinch the board; the back button leaves the match, then asks the host to quit', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 3000);
      const css = canvasCss(PHONE.viewport);
      const design = [640, (640 * css.height) / css.width];
      const [x, y] = levelItem(design, 1);
      let mark = page.dravolinLog.lines.length;
      await tap(page, design, x, y, { touch: true });
      await waitForLine(page, /^host hideAd$/, { from: mark });
      await waitForRest(page, 5000);

      const shot = () => page.locator('#game').screenshot();
      const before = await shot();
      const cdp = await context.newCDPSession(page);
      const cx = css.width / 2, cy = css.height / 2;
      const fingers = (d) => [{ x: cx - d, y: cy, id: 1 }, { x: cx + d, y: cy, id: 2 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(30) });
      for (let d = 40; d <= 140; d += 10) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
        await page.waitForTimeout(16);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await waitForRest(page, 3000);
      const after = await shot();
      assert.notDeepEqual(after, before, 'the board is drawn zoomed');
      // Only the game zoomed: the page itself neither zoomed nor scrolled.
      assert.deepEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY]), [1, 0, 0]);

      mark = page.dravolinLog.lines.length;
      await page.goBack();
      await waitForLine(page, /^host showAd$/, { from: mark });   // the level selection is back
      await waitForRest(page, 3000);
      mark = page.dravolinLog.lines.length;
      await page.goBack();
      await waitForLine(page, /^host confirmQuitApp$/, { from: mark });
      assert.equal(new URL(page.url()).pathname, '/', 'the page stays');
    } finally {
      await context.close();
    }
  });

  test('a hidden tab is the background: the computer\'s pending turn waits for the tab to show again', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      const css = canvasCss(PHONE.viewport);
      const plan = makePlan('win1', css.width, css.height);
      // The first turn in which the computer's answer logs a line (a jump's sound): the lines
      // by the end of the turn are more than by the player's last tap.
      const turn = plan.steps.findIndex((step, i) => step.why === 'turn' && step.lines > plan.steps[i - 1].lines);
      assert.ok(turn > 0, 'the plan has a turn with a line of the computer\'s');
      await playPlan(page, plan, { touch: true, until: turn });
      // The player's move is taken at the next frame, which a loaded machine may bring after
      // the tap's own short wait: the tab hides once its lines are in (before the computer's
      // answer, due 0.8 s of game time later).
      const played = gameLines(plan.log.slice(0, plan.steps[turn - 1].lines)).length;
      for (const start = Date.now(); gameLines(page.dravolinLog.lines).length < played && Date.now() - start < 15000;) {
        await page.waitForTimeout(10);
      }
      await setTabHidden(page, true);
      const frames = await page.evaluate(() => Module.dvFramesPresented);
      const lines = page.dravolinLog.lines.length;
      await page.waitForTimeout(2500);   // the computer moves within 2 s of a visible tab
      assert.equal(await page.evaluate(() => Module.dvFramesPresented), frames, 'no frames while hidden');
      // (The page saves the match as it is hidden: its storage line may come meanwhile.)
      assert.deepEqual(gameLines(page.dravolinLog.lines.slice(lines)), [], 'nothing of the game happens while hidden');
      assert.deepEqual(gameLines(page.dravolinLog.lines), gameLines(plan.log.slice(0, plan.steps[turn - 1].lines)));

      await setTabHidden(page, false);
      await playPlan(page, { ...plan, steps: plan.steps.slice(turn, turn + 1) }, { touch: true });
      // The turn went on as the headless one: the same lines by its end.
      assert.deepEqual(gameLines(page.dravolinLog.lines), gameLines(plan.log.slice(0, plan.steps[turn].lines)));
    } finally {
      await context.close();
    }
  });

  test('a match goes on after a reload, and after a hidden tab is dropped: drawn as it stood, the rest as the ' +
       'match played through', async () => {
    const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      const css = canvasCss(PHONE.viewport);
      const plan = makePlan('win1', css.width, css.height);
      const turns = plan.steps.flatMap((step, i) => (step.why === 'turn' ? [i] : []));
      assert.ok(turns.length > 4, 'the plan has turns to leave and resume');
      const log = page.dravolinLog;

      // Three turns settled, each saved: a reload opens the match at once (no level tap).
      let mark = log.lines.length;
      await playPlan(page, plan, { touch: true, until: turns[2] + 1 });
      await waitForLine(page, /^storage: saved match\.txt$/, { from: mark });
      mark = log.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      await waitForLine(page, /^host hideAd$/, { from: mark });
      assert.ok(!log.lines.slice(mark).some((l) => /^On menu button/.test(l)), 'no level was tapped');

      // The fourth turn's move, then the tab is hidden before the computer answers: the page
      // saves the match at once. The browser drops the tab and brings it back (a reload).
      await playPlan(page, { ...plan, steps: plan.steps.slice(turns[2] + 1, turns[3]) }, { touch: true });
      mark = log.lines.length;
      await setTabHidden(page, true);
      await waitForLine(page, /^storage: saved match\.txt$/, { from: mark });
      mark = log.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      const opened = await waitForLine(page, /^host hideAd$/, { from: mark });

      // The computer's answer and the rest of the match: the headless run's lines from the
      // fourth move on, to the win and the share.
      const download = page.waitForEvent('download', { timeout: 120000 });
      download.catch(() => {});   // a failure below is the one to report, not this wait's end
      await playPlan(page, { ...plan, steps: plan.steps.slice(turns[3]) }, { touch: true });
      await waitForLine(page, /^host showShareImagePath \/data\/Dravolin_Score\.jpg$/, { from: opened.index });
      await download;
      assert.deepEqual(gameLines(log.lines.slice(opened.index + 1)), gameLines(plan.log.slice(plan.steps[turns[3] - 1].lines)));
    } finally {
      await context.close();
    }
  });

  test('the level selection\'s buttons: the leaderboard in the game\'s own dialog, the rate page in a new tab; ' +
       'the Web Share API gets the JPEG', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    // The rate page is on the internet, which the tests do not reach: any https page is this.
    await context.route('https://**/*', (route) => route.fulfill({ contentType: 'text/html', body: '<p>rate</p>' }));
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 5000);
      const css = canvasCss(DESKTOP.viewport);
      const design = [640, (640 * css.height) / css.width];
      const shot = () => page.locator('#game').screenshot();
      const levels = await shot();

      let mark = page.dravolinLog.lines.length;
      await tap(page, design, design[0] / 2 - 100, design[1] / 2 - 300, { touch: false });
      await waitForLine(page, /^host showLeaderBoard$/, { from: mark });
      await waitForRest(page, 3000);
      assert.notDeepEqual(await shot(), levels, 'the leaderboard dialog is drawn over the level selection');
      await page.keyboard.press('Escape');   // the back key closes the dialog, nothing else
      await waitForRest(page, 3000);
      assert.deepEqual(await shot(), levels, 'the dialog closed');
      assert.ok(!page.dravolinLog.lines.slice(mark).some((l) => l === 'host confirmQuitApp'), 'Escape only closed it');

      mark = page.dravolinLog.lines.length;
      const opened = context.waitForEvent('page');
      await tap(page, design, design[0] / 2 + 100, design[1] / 2 - 300, { touch: false });
      await waitForLine(page, /^host openRatePage$/, { from: mark });
      const tab = await opened;
      await tab.waitForLoadState();
      assert.match(tab.url(), /^https:\/\//);
      assert.equal(await tab.evaluate(() => window.opener), null, 'the new tab cannot reach back (noopener)');

      // Where the browser can share files, the picture goes to the Web Share API as a JPEG
      // file (Chromium on Linux has no share sheet: a stand-in records the call).
      const shared = await page.evaluate(async () => {
        const calls = [];
        navigator.canShare = (data) => Array.isArray(data.files) && data.files.length === 1;
        navigator.share = async (data) => { calls.push(data.files.map((f) => [f.name, f.type, f.size])); };
        FS.writeFile('/data/Dravolin_Score.jpg', new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]));
        Module.dvSharePicture('/data/Dravolin_Score.jpg');
        await new Promise((resolve) => setTimeout(resolve, 100));
        return calls;
      });
      assert.deepEqual(shared, [[['Dravolin_Score.jpg', 'image/jpeg', 7]]]);
      await waitForLine(page, /^host: shared Dravolin_Score\.jpg$/);
    } finally {
      await context.close();
    }
  });
  test('the options dialog: a switch is saved in options.txt, pushed, and kept across a reload', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 5000);
      const css = canvasCss(DESKTOP.viewport);
      const design = [640, (640 * css.height) / css.width];
      const gear = [584, design[1] - 56];             // the top right corner
      const hintRow = [320, design[1] / 2 + 106];      // "Hint: Off", the second row of the dialog

      let mark = page.dravolinLog.lines.length;
      await tap(page, design, ...gear, { touch: false });
      await waitForLine(page, /^options: undo off, hint off, opponent standard, two players off$/, { from: mark });
      await waitForRest(page, 3000);
      await tap(page, design, ...hintRow, { touch: false });
      await waitForLine(page, /^options: hint on$/, { from: mark });
      await waitForLine(page, /^storage: saved options\.txt$/, { from: mark });

      mark = page.dravolinLog.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      await waitForRest(page, 3000);
      await tap(page, design, ...gear, { touch: false });
      await waitForLine(page, /^options: undo off, hint on, opponent standard, two players off$/, { from: mark });
    } finally {
      await context.close();
    }
  });
});
