// The page's frame in Debian's Chromium: the splash while the game loads on a slow link (and
// a tap that waits for the match's pictures and sounds, which come after the first frame),
// the safe-area insets of a notched phone, the notice of a phone on its side, and the
// manifest.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { DESKTOP, PHONE, decodeBothWays, distDir, launchBrowser, openPage, serveDist, tap, waitForLine, waitForRest } from './harness.mjs';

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
const BACKGROUND = [0xdd, 0xef, 0xd8];   // the page's colour (build-web's page_background)
// 150 ms round trip, 1.6 Mbit/s down: a slow 4G phone.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

// The level-1 item of the level selection on a canvas of this CSS size.
const designOf = (box) => [640, (640 * box.height) / box.width];
const levelOne = (design) => [210, design[1] / 2 + 110];

// A page whose CDP session is set up before it loads (link, insets).
async function openWith(context, setup) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await setup(cdp);
  const log = { lines: [], errors: [] };
  page.on('console', (m) => { if (m.type() === 'log') log.lines.push(m.text()); });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.dravolinLog = log;
  return page;
}

// The colour of one CSS pixel of the page as shown.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, scale: 'css' });
  return page.evaluate(async (bytes) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const c = new OffscreenCanvas(1, 1).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    return [...c.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  }, [...png]);
}

describe('the page\'s frame in Chromium', { concurrency: 2 }, () => {
  test('on a slow link the splash shows from the first paint with a moving bar; a tap before the match\'s ' +
       'pictures are in waits on the bar, then opens the match', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openWith(context, async (cdp) => {
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
      });
      // Every value the bar takes, and whether the canvas was shown, from the page's start.
      await page.addInitScript(() => {
        window.barSeen = [];
        new MutationObserver(() => {
          const fill = document.getElementById('bar-fill');
          const canvas = document.getElementById('game');
          if (fill) window.barSeen.push([fill.style.width, canvas && getComputedStyle(canvas).visibility]);
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['style', 'class'] });
        // The sounds that start, by their decoded length.
        window.soundsStarted = [];
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...args) {
          window.soundsStarted.push(this.buffer ? this.buffer.duration : 0);
          return start.apply(this, args);
        };
      });
      await page.goto(server.url, { waitUntil: 'commit' });
      await page.waitForSelector('#splash', { state: 'visible' });
      // The screen is the page's colour from the start (no black canvas).
      assert.deepEqual(await pixelAt(page, 5, 5), BACKGROUND);
      await waitForLine(page, FIRST_FRAME, { timeout: 60000 });
      const seen = await page.evaluate(() => window.barSeen);
      const before = seen.filter(([, shown]) => shown === 'hidden').map(([w]) => parseFloat(w));
      assert.ok(new Set(before).size >= 3, `the bar moved while the canvas was hidden: ${before.join(' ')}`);
      assert.ok(before.every((w, i) => i === 0 || w >= before[i - 1]), 'the bar only grows');

      // At once, before the match's pictures can be in: the level-1 item.
      const box = await page.locator('#game').boundingBox();
      const [x, y] = levelOne(designOf(box));
      const mark = page.dravolinLog.lines.length;
      await tap(page, designOf(box), x, y, { touch: true });
      assert.ok(await page.evaluate(() => document.getElementById('splash').classList.contains('waiting')),
        'the tap waits on the splash');
      await waitForLine(page, /^host hideAd$/, { from: mark, timeout: 60000 });   // the match opened
      assert.ok(await page.evaluate(() => document.getElementById('splash').classList.contains('gone')));
      // The sound files came after the first frame, after the game had preloaded its effects;
      // the tap's sound plays all the same.
      const [firstFrameAt, soundsAt] = await page.evaluate(() => [
        performance.getEntriesByName('dravolin-first-frame')[0].startTime,
        performance.getEntriesByType('resource').find((r) => r.name.endsWith('/sounds.pack')).startTime]);
      assert.ok(soundsAt > firstFrameAt, `sounds.pack asked for at ${soundsAt} ms, the first frame at ${firstFrameAt} ms`);
      await waitForLine(page, /^sound tap\.wav$/, { from: mark });
      await page.waitForFunction(() => window.soundsStarted.length > 0, null, { timeout: 10000 });
      assert.ok(await page.evaluate(() => window.soundsStarted.every((d) => d > 0.01)), 'decoded sounds started');
      assert.ok(!page.dravolinLog.lines.some((l) => /^(Texture2D|Label|AudioEngine): /.test(l)),
        'every picture, font and sound was there when the game asked: ' + page.dravolinLog.lines.join(' | '));
      assert.deepEqual(page.dravolinLog.errors, []);
    } finally {
      await context.close();
    }
  });

  // The level selection's package has the font page's glyphs of its own text alone; the whole
  // page comes with the match's pictures and replaces it. The level selection looks the same
  // drawn with either (a glyph missing from the part would show), at each picture scale.
  test('the level selection drawn with its part of the font page is the same once the whole page is in, ' +
       'at picture scales 1, 2 and 3', async () => {
    for (const [ratio, scale] of [[1, 1], [3, 2], [4, 3]]) {
      const context = await browser.newContext({ ...PHONE, deviceScaleFactor: ratio });
      try {
        let release;
        const held = new Promise((resolve) => { release = resolve; });
        await context.route(`**/match-${scale}x.pack`, async (route) => { await held; await route.continue(); });
        const page = await openPage(context, server.url);
        await waitForLine(page, FIRST_FRAME);
        assert.ok(await waitForRest(page, 10000), 'the level selection rests');
        const part = await page.locator('#game').screenshot();
        const framesBefore = await page.evaluate(() => Module.dvFramesPresented);
        release();
        await page.waitForFunction(() => performance.getEntriesByName('dravolin-all-loaded').length > 0, null,
          { timeout: 20000 });
        await page.waitForFunction((n) => Module.dvFramesPresented > n, framesBefore, { timeout: 5000 });
        assert.ok(await waitForRest(page, 10000));
        const whole = await page.locator('#game').screenshot();
        assert.ok(part.equals(whole), `ratio ${ratio}: the level selection changed when the whole font page came`);
        assert.ok(!page.dravolinLog.lines.some((l) => /^(Texture2D|Label): /.test(l)), page.dravolinLog.lines.join(' | '));
      } finally {
        await context.close();
      }
    }
  });

  test('a notched phone (insets 59 px top, 34 px bottom): the canvas and its taps lie inside the safe area, ' +
       'the page\'s colour under the notch', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openWith(context, (cdp) =>
        cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 59, bottom: 34, left: 0, right: 0 } }));
      await page.goto(server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 5000);
      const box = await page.locator('#game').boundingBox();
      assert.deepEqual(box, { x: 0, y: 59, width: 360, height: 740 - 59 - 34 });
      assert.deepEqual(await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]),
        [1080, (740 - 59 - 34) * 3]);
      assert.deepEqual(await pixelAt(page, 180, 20), BACKGROUND, 'the notch shows the page\'s colour');
      assert.deepEqual(await pixelAt(page, 180, 740 - 10), BACKGROUND, 'so does the home bar');
      // A tap on the level-1 item as the canvas shows it opens level 1.
      const [x, y] = levelOne(designOf(box));
      const mark = page.dravolinLog.lines.length;
      await tap(page, designOf(box), x, y, { touch: true });
      await waitForLine(page, /^On menu button 1$/, { from: mark });
      await waitForLine(page, /^host hideAd$/, { from: mark });
    } finally {
      await context.close();
    }
  });

  test('a touch screen on its side asks to turn the phone upright and keeps the match beneath; desktops and ' +
       'tablets keep the portrait column', async () => {
    const notice = (page) => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      assert.equal(await notice(page), false, 'upright: no notice');
      await page.waitForFunction(() => document.getElementById('splash').classList.contains('gone'), null,
        { timeout: 20000 });
      const box = await page.locator('#game').boundingBox();
      const [x, y] = levelOne(designOf(box));
      let mark = page.dravolinLog.lines.length;
      await tap(page, designOf(box), x, y, { touch: true });
      await waitForLine(page, /^host hideAd$/, { from: mark });
      mark = page.dravolinLog.lines.length;

      await page.setViewportSize({ width: 740, height: 360 });
      await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
      await page.setViewportSize(PHONE.viewport);
      assert.equal(await notice(page), false);
      await page.waitForTimeout(500);
      assert.ok(!page.dravolinLog.lines.slice(mark).includes('host showAd'), 'still in the match');
    } finally {
      await context.close();
    }
    for (const shape of [{ ...DESKTOP }, { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true }]) {
      const other = await browser.newContext(shape);
      try {
        const page = await openPage(other, server.url);
        await waitForLine(page, FIRST_FRAME);
        assert.equal(await notice(page), false, `no notice at ${shape.viewport.width}x${shape.viewport.height}`);
        const box = await page.locator('#game').boundingBox();
        assert.ok(Math.abs(box.x + box.width / 2 - shape.viewport.width / 2) <= 1, 'a centred column');
      } finally {
        await other.close();
      }
    }
  });

  test('the pictures\' worker decodes every picture of every package by ImageDecoder to the very pixels of ' +
       'its WebGL readback', async () => {
    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      const both = await decodeBothWays(page);
      assert.ok(both.codecs, 'Debian\'s Chromium has ImageDecoder');
      assert.ok(both.pictures.length > 0, 'the packages have pictures');
      assert.deepEqual(both.pictures.filter((p) => !p.endsWith(': 0 bytes differ')), []);
    } finally {
      await context.close();
    }
  });

  test('the manifest has its id, category, screenshots and maskable icons with the art inside the safe circle; ' +
       'the page may be zoomed, the canvas keeps its own pinch', async () => {
    const manifest = JSON.parse(readFileSync(path.join(distDir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.id, './');
    assert.deepEqual(manifest.categories, ['games']);
    const pngSize = (file) => {
      const b = readFileSync(path.join(distDir, file));
      assert.equal(b.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
      return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
    };
    const forms = manifest.screenshots.map((s) => s.form_factor).sort();
    assert.deepEqual(forms, ['narrow', 'wide']);
    for (const s of manifest.screenshots) assert.equal(pngSize(s.src), s.sizes, s.src);
    const maskable = manifest.icons.filter((i) => i.purpose === 'maskable');
    assert.deepEqual(maskable.map((i) => i.sizes).sort(), ['192x192', '512x512']);

    const context = await browser.newContext({ ...PHONE });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      for (const icon of maskable) {
        assert.equal(pngSize(icon.src), icon.sizes);
        // Outside the safe circle (80 % of the side across) only the page's colour.
        const outside = await page.evaluate(async (src) => {
          const bitmap = await createImageBitmap(await (await fetch(src)).blob());
          const n = bitmap.width;
          const c = new OffscreenCanvas(n, n).getContext('2d');
          c.drawImage(bitmap, 0, 0);
          const px = c.getImageData(0, 0, n, n).data;
          let art = 0, inside = 0;
          for (let y = 0; y < n; ++y) {
            for (let x = 0; x < n; ++x) {
              const i = (y * n + x) * 4;
              const plain = Math.abs(px[i] - 0xdd) + Math.abs(px[i + 1] - 0xef) + Math.abs(px[i + 2] - 0xd8) <= 6;
              const r = Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / n;
              if (!plain && r > 0.4) ++art;
              if (!plain && r <= 0.4) ++inside;
            }
          }
          return { art, inside };
        }, icon.src);
        assert.equal(outside.art, 0, `${icon.src}: art outside the safe circle`);
        assert.ok(outside.inside > 0, `${icon.src} has its art`);
      }
      // The page links its manifest once its start is over (app.js's linkManifest).
      const link = await page.waitForFunction(() => document.querySelector('link[rel="manifest"]')?.href, null,
                                              { timeout: 30000 });
      assert.equal(await link.jsonValue(), server.url + 'manifest.webmanifest');
      const viewport = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
      assert.doesNotMatch(viewport, /maximum-scale|user-scalable/);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('game')).touchAction), 'none');
    } finally {
      await context.close();
    }
  });
});
