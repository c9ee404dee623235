// The page in Debian's Chromium (headless, WebGL on its software GPU): whole matches by
// touch and by mouse, the share's download, progress across a reload, the offline start,
// pinch zoom, the back button and the page at rest.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  DESKTOP, PHONE, canvasCss, launchBrowser, makePlan, openPage, playPlan, serveDist, tap, waitForLine, waitForRest,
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

const FIRST_FRAME = /^page: first frame$/;
const levelItem = (design, level) => [level % 2 === 1 ? 210 : 430, design[1] / 2 + (level <= 2 ? 110 : -110)];

async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('game');
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
}

// A whole level-1 match to the result overlay, then its share button.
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
  return plan;
}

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

test('after the first visit the game starts with the network off; a page at rest draws nothing', async () => {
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

    await context.setOffline(true);
    const mark = page.dravolinLog.lines.length;
    await page.reload();
    await waitForLine(page, FIRST_FRAME, { from: mark });
    assert.deepEqual(page.dravolinLog.errors, []);
  } finally {
    await context.close();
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
