// The page through a phone's ordinary day, in Debian's Chromium: two pages saving progress
// at once, storage that fails, a lost and restored WebGL context, failures in plain words
// with their retry, and the back button on the level selection.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
// DRAVOLIN_WEB_SHOTS=DIR keeps a screenshot of each message there (to look at).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { crc32 } from 'node:zlib';
import {
  DESKTOP, FIRST_FRAME, PHONE, canvasCss, distDir, gameLines, launchBrowser, levelItem, makePlan, openPage, playPlan,
  serveDist, setTabHidden, tap, waitForLine, waitForRest, writeProgressFile,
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

const designOf = (shape) => {
  const css = canvasCss(shape.viewport);
  return [640, (640 * css.height) / css.width];
};
// The lines of the game itself: also without its dialogs' (a notice is not the match's).
const matchLines = (lines) => gameLines(lines).filter((l) => !/^(notice|dialog|progress taken up): /.test(l));
const count = (page, pattern) => page.dravolinLog.lines.filter((l) => pattern.test(l)).length;

// The settings record as the game writes it (KeyValueFile: sorted keys, CRC-32 trailer).
function settingsFile({ level, score, firstRun }) {
  const body = `dravolin-kv 1\nint bestlevel ${level}\nint bestscore ${score}\nbool runatfirsttime ${firstRun ? 1 : 0}\n`;
  return Buffer.from(body + 'end ' + crc32(body).toString(16).padStart(8, '0') + '\n');
}

// Every record of the page's IndexedDB store, as text by file name.
function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data', 21);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const out = {};
      const tx = db.transaction('FILE_DATA', 'readonly');
      const cursor = tx.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (c.value && c.value.contents) out[c.key.replace(/^\/data\//, '')] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
      tx.oncomplete = () => { db.close(); resolve(out); };
    };
  }));
}
const pageFile = (page, name) => page.evaluate((n) => {
  try { return new TextDecoder().decode(FS.readFile('/data/' + n)); } catch (e) { return null; }
}, name);

// A tap on an unlocked level opens its match. (A tap before the match's pictures are in
// waits for them: on a loaded machine that can take a while.)
async function opensLevel(page, shape, level) {
  const mark = page.dravolinLog.lines.length;
  const [x, y] = levelItem(designOf(shape), level);
  await tap(page, designOf(shape), x, y, { touch: !!shape.hasTouch });
  await waitForLine(page, new RegExp(`^On menu button ${level}$`), { from: mark, timeout: 60000 });
  await waitForLine(page, /^host hideAd$/, { from: mark });
}

describe('the page through a phone\'s day', { concurrency: 3 }, () => {
  // --- 1. many pages, one progress ---------------------------------------------------------
  // Page A has the better level, page B the better score, and each its own leaderboard; a
  // date that both have keeps its earliest day. In every order the store ends with the
  // merge, both pages take it up, and the game in the page that knew less opens level 3.
  const A = { settings: { level: 3, score: 40, firstRun: false }, board: '40 2026-12-20\n12 2026-12-21\n' };
  const B = { settings: { level: 2, score: 90, firstRun: true }, board: '90 2026-12-22\n12 2026-12-19\n' };
  const MERGED_BOARD = '90 2026-12-22\n40 2026-12-20\n12 2026-12-19\n';
  for (const order of ['A then B', 'B then A', 'both at once']) {
    test(`two pages save progress (${order}): the better progress and the whole leaderboard are kept`, async () => {
      const context = await browser.newContext({ ...DESKTOP });
      try {
        const a = await openPage(context, server.url);
        const b = await openPage(context, server.url);
        await Promise.all([waitForLine(a, FIRST_FRAME), waitForLine(b, FIRST_FRAME)]);
        const save = async (page, own) => {
          await writeProgressFile(page, 'UserDefault.dat', settingsFile(own.settings));
          await writeProgressFile(page, 'leaderboard.txt', Buffer.from(own.board));
        };
        if (order === 'A then B') {
          await save(a, A);
          await save(b, B);
        } else if (order === 'B then A') {
          await save(b, B);
          await save(a, A);
        } else {
          await Promise.all([save(a, A), save(b, B)]);
        }
        assert.equal(count(a, /^storage: cannot save/) + count(b, /^storage: cannot save/), 0);

        const stored = await storedFiles(a);
        assert.deepEqual(Object.keys(stored).sort(), ['UserDefault.dat', 'leaderboard.txt']);
        assert.equal(stored['UserDefault.dat'], settingsFile({ level: 3, score: 90, firstRun: false }).toString());
        assert.equal(stored['leaderboard.txt'], MERGED_BOARD);
        // Both pages' own copies come to the merge (the later saver's at once, the other
        // through the broadcast).
        for (const page of [a, b]) {
          for (let i = 0; i < 100 && (await pageFile(page, 'UserDefault.dat')) !== stored['UserDefault.dat']; ++i) {
            await page.waitForTimeout(30);
          }
          assert.equal(await pageFile(page, 'UserDefault.dat'), stored['UserDefault.dat']);
          assert.equal(await pageFile(page, 'leaderboard.txt'), MERGED_BOARD);
        }
        await b.bringToFront();
        await waitForRest(b, 3000);
        await opensLevel(b, DESKTOP, 3);
      } finally {
        await context.close();
      }
    });
  }

  test('a page wins level 1 while another, opened before, plays on: a new page has level 2 and the score', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    try {
      const a = await openPage(context, server.url);
      const b = await openPage(context, server.url);
      await Promise.all([waitForLine(a, FIRST_FRAME), waitForLine(b, FIRST_FRAME)]);
      const css = canvasCss(DESKTOP.viewport);
      const plan = makePlan('win1', css.width, css.height);
      // (Input reaches a page of a window well only while it is the tab in front.)
      await a.bringToFront();
      await playPlan(a, plan, { touch: false });
      await waitForLine(a, /^user win$/);
      await waitForLine(a, /^storage: saved leaderboard\.txt$/, { timeout: 30000 });
      // The first win asks the browser to keep the storage, and logs its answer.
      await waitForLine(a, /^storage: persistent storage (granted|not granted)/);
      const score = Number(/^host submitScore (\d+)$/.exec((await waitForLine(a, /^host submitScore \d+$/)).line)[1]);
      await waitForLine(b, /^storage: took up UserDefault\.dat$/);

      // B plays its first move, then saves what it has.
      const turn = plan.steps.findIndex((step, i) => step.why === 'turn' && i > 0);
      await b.bringToFront();
      const moved = b.dravolinLog.lines.length;
      await playPlan(b, plan, { touch: false, until: turn });
      // The computer's answer settles the turn, and the match is saved.
      await waitForLine(b, /^storage: saved match\.txt$/, { from: moved });
      await writeProgressFile(b, 'UserDefault.dat', await b.evaluate(() => Array.from(FS.readFile('/data/UserDefault.dat'))));

      const c = await openPage(context, server.url);
      await waitForLine(c, FIRST_FRAME);
      await c.bringToFront();
      // B's match was saved: the new page opens straight into it once the match's pictures
      // are in (the level selection shows the ad, a match hides it), no level tapped; the
      // back key leaves it for the level selection.
      await waitForLine(c, /^host hideAd$/, { timeout: 60000 });
      assert.ok(!c.dravolinLog.lines.some((l) => /^On menu button/.test(l)), 'no level was tapped');
      await waitForRest(c, 3000);
      assert.ok(!c.dravolinLog.lines.some((l) => /^(Texture2D|SpriteFrameCache|Label): /.test(l)),
        'the match opened at the start has its pictures and font: ' + c.dravolinLog.lines.join(' | '));
      assert.match((await storedFiles(c))['leaderboard.txt'], new RegExp(`^${score} \\d{4}-\\d\\d-\\d\\d\\n`));
      const back = c.dravolinLog.lines.length;
      await c.keyboard.press('Escape');   // the back key, as the button gives it
      await waitForLine(c, /^host showAd$/, { from: back });
      await waitForRest(c, 3000);
      await opensLevel(c, DESKTOP, 2);
    } finally {
      await context.close();
    }
  });

  // A second page (or an installed app's window) opened during a match opens into it: the
  // first page leaves it for the level selection and stores nothing more of it, the second
  // plays on from where it stood, and what is stored is the second page's match and all the
  // progress both had. The level's tap on the first page takes the match back the same way.
  test('a page opened during a match takes it over: the first leaves it, stores nothing more, and shows the ' +
       'level selection; opening the level there takes the match back as it stands, to its end', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    try {
      const a = await openPage(context, server.url);
      await waitForLine(a, FIRST_FRAME);
      await writeProgressFile(a, 'UserDefault.dat', settingsFile({ level: 3, score: 12, firstRun: true }));
      await writeProgressFile(a, 'leaderboard.txt', Buffer.from('12 2026-12-20\n'));
      const css = canvasCss(DESKTOP.viewport);
      const plan = makePlan('win1', css.width, css.height);
      const turns = plan.steps.flatMap((step, i) => (step.why === 'turn' ? [i] : []));
      assert.ok(turns.length > 3, 'the plan has turns to hand over');

      // A plays two turns; each is saved.
      await a.bringToFront();
      let mark = a.dravolinLog.lines.length;
      await playPlan(a, plan, { touch: false, until: turns[1] + 1 });
      await waitForLine(a, /^storage: saved match\.txt$/, { from: mark });
      const matchOfA = await pageFile(a, 'match.txt');
      for (let i = 0; i < 100 && (await storedFiles(a))['match.txt'] !== matchOfA; ++i) await a.waitForTimeout(30);
      assert.equal((await storedFiles(a))['match.txt'], matchOfA);

      // A goes to the background (it saves its match when hidden); B opens straight into A's
      // match, as it stood, and A leaves it for the level selection.
      mark = a.dravolinLog.lines.length;
      await setTabHidden(a, true);
      await waitForLine(a, /^storage: saved match\.txt$/, { from: mark });
      const handed = a.dravolinLog.lines.length;
      const b = await openPage(context, server.url);
      await waitForLine(b, FIRST_FRAME, { timeout: 60000 });
      const opened = await waitForLine(b, /^host hideAd$/, { timeout: 60000 });
      assert.ok(!b.dravolinLog.lines.some((l) => /^On menu button/.test(l)), 'no level was tapped');
      assert.equal(await pageFile(b, 'match.txt'), matchOfA);
      await waitForLine(a, /^storage: another page plays the match now; this page has left it$/, { from: handed });
      await waitForLine(a, /^host showAd$/, { from: handed });   // the level selection's banner
      assert.deepEqual(a.dravolinLog.lines.slice(handed).filter((l) => /^sound /.test(l)), [],
        'A, in the background, leaves the match without a sound');

      // B plays the next turn; A, hidden once more (its match would be saved again) and then
      // shown, stores nothing and shows the level selection.
      await b.bringToFront();
      mark = b.dravolinLog.lines.length;
      await playPlan(b, { ...plan, steps: plan.steps.slice(turns[1] + 1, turns[2] + 1) }, { touch: false });
      await waitForLine(b, /^storage: saved match\.txt$/, { from: mark });
      await setTabHidden(a, true);
      // (A's saves go one after another: once this one is stored, one of the match would be too.)
      await writeProgressFile(a, 'UserDefault.dat', await a.evaluate(() => Array.from(FS.readFile('/data/UserDefault.dat'))));
      await setTabHidden(a, false);
      await a.bringToFront();
      await waitForRest(a, 5000);
      assert.equal(await a.getByRole('grid', { name: 'Board' }).count(), 0, 'no board in A');
      assert.equal(await a.getByRole('button', { name: /^Level 1(, best score \d+)?$/ }).count(), 1, 'A\'s level selection');
      const stored = await storedFiles(b);
      assert.equal(stored['match.txt'], await pageFile(b, 'match.txt'), 'the stored match is B\'s');
      assert.notEqual(stored['match.txt'], matchOfA);
      assert.deepEqual(a.dravolinLog.lines.slice(handed).filter((l) => /^storage: (saved|cannot save) match\.txt/.test(l)), [],
        'A stores nothing of the match after the handover');
      assert.match(stored['UserDefault.dat'], /^int bestlevel 3$/m);
      assert.match(stored['UserDefault.dat'], /^int bestscore 12$/m);
      assert.equal(stored['leaderboard.txt'], '12 2026-12-20\n');

      // The player opens level 1 in A again: the match as B left it, taken back from B, which
      // leaves it in turn; the rest of the match in A, with the lines of the same match played
      // headless. The win is stored with the progress of both.
      const matchOfB = stored['match.txt'];
      const takenBack = b.dravolinLog.lines.length;
      mark = a.dravolinLog.lines.length;
      await opensLevel(a, DESKTOP, 1);
      const reopened = await waitForLine(a, /^host hideAd$/, { from: mark });
      await waitForLine(b, /^storage: another page plays the match now; this page has left it$/, { from: takenBack });
      await waitForLine(a, /^storage: this page plays the match$/, { from: mark });
      assert.equal(await pageFile(a, 'match.txt'), matchOfB, 'A opened the match as B left it');
      await waitForRest(a, 2000);
      await playPlan(a, { ...plan, steps: plan.steps.slice(turns[2] + 1) }, { touch: false });
      await waitForLine(a, /^user win$/, { from: mark });
      await waitForLine(a, /^storage: saved leaderboard\.txt$/, { from: mark, timeout: 30000 });
      assert.deepEqual(matchLines(a.dravolinLog.lines.slice(reopened.index + 1)),
        matchLines(plan.log.slice(plan.steps[turns[2]].lines)));
      assert.deepEqual(b.dravolinLog.lines.slice(takenBack).filter((l) => /^storage: (saved|cannot save) match\.txt/.test(l)), [],
        'B stores nothing of the match once A has it');
      const score = Number(/^host submitScore (\d+)$/.exec((await waitForLine(a, /^host submitScore \d+$/, { from: mark })).line)[1]);
      const end = await storedFiles(a);
      assert.match(end['leaderboard.txt'], new RegExp(`^${score} \\d{4}-\\d\\d-\\d\\d$`, 'm'));
      assert.match(end['leaderboard.txt'], /^12 2026-12-20$/m);
      assert.match(end['UserDefault.dat'], /^int bestlevel 3$/m);
      assert.equal(end['match.txt'], await pageFile(a, 'match.txt'), 'the ended match, cleared by A');
      assert.deepEqual([...a.dravolinLog.errors, ...b.dravolinLog.errors], []);
    } finally {
      await context.close();
    }
  });

  // A page that does not answer (a tab the phone has frozen) cannot let go: the new page takes
  // the match from it after a while; the page it was taken from leaves the match and stores
  // nothing of it, not even a save it had not stored yet.
  test('a page that does not let go of the match: a new page takes it over; the old page leaves it and ' +
       'stores nothing', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    try {
      // A hears no "take the match" while window.dvDeaf is set.
      const a = await context.newPage();
      await a.addInitScript(() => {
        const Channel = window.BroadcastChannel;
        window.BroadcastChannel = class extends Channel {
          set onmessage(handler) {
            super.onmessage = (e) => { if (!(window.dvDeaf && e.data && e.data.takeMatch)) handler(e); };
          }
          get onmessage() { return super.onmessage; }
        };
      });
      a.dravolinLog = { lines: [], errors: [] };
      a.on('console', (m) => { if (m.type() === 'log') a.dravolinLog.lines.push(m.text()); });
      a.on('pageerror', (e) => a.dravolinLog.errors.push(String(e)));
      await a.goto(server.url);
      await waitForLine(a, FIRST_FRAME);
      const css = canvasCss(DESKTOP.viewport);
      const plan = makePlan('win1', css.width, css.height);
      const turns = plan.steps.flatMap((step, i) => (step.why === 'turn' ? [i] : []));
      await a.bringToFront();
      let mark = a.dravolinLog.lines.length;
      await playPlan(a, plan, { touch: false, until: turns[1] + 1 });
      await waitForLine(a, /^storage: saved match\.txt$/, { from: mark });
      const matchOfA = await pageFile(a, 'match.txt');
      await a.evaluate(() => { window.dvDeaf = true; });

      const taken = a.dravolinLog.lines.length;
      const b = await openPage(context, server.url);
      await waitForLine(b, /^storage: the page playing the match does not let go of it; this page takes it$/, { timeout: 30000 });
      await waitForLine(b, /^host hideAd$/, { timeout: 60000 });
      assert.equal(await pageFile(b, 'match.txt'), matchOfA);
      await waitForLine(a, /^storage: another page plays the match now; this page has left it$/, { from: taken });
      await b.bringToFront();
      mark = b.dravolinLog.lines.length;
      await playPlan(b, { ...plan, steps: plan.steps.slice(turns[1] + 1, turns[2] + 1) }, { touch: false });
      await waitForLine(b, /^storage: saved match\.txt$/, { from: mark });
      await setTabHidden(a, true);   // A's save on hide
      await writeProgressFile(a, 'UserDefault.dat', await a.evaluate(() => Array.from(FS.readFile('/data/UserDefault.dat'))));
      await setTabHidden(a, false);
      assert.deepEqual(a.dravolinLog.lines.slice(taken).filter((l) => /^storage: (saved|cannot save) match\.txt/.test(l)), []);
      assert.equal((await storedFiles(b))['match.txt'], await pageFile(b, 'match.txt'), 'the stored match is B\'s');
      assert.deepEqual([...a.dravolinLog.errors, ...b.dravolinLog.errors], []);
    } finally {
      await context.close();
    }
  });

  // --- 2. storage that fails is told, once -------------------------------------------------
  const STORAGE = [
    { name: 'IndexedDB blocked', told: true, script: () => {
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied access to the database.', 'SecurityError'); };
    } },
    { name: 'the quota full', told: true, script: () => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    } },
    { name: 'the connection closed under the page once', told: false, script: () => {
      const open = IDBDatabase.prototype.transaction;
      let closed = false;
      IDBDatabase.prototype.transaction = function (names, mode) {
        if (mode === 'readwrite' && !closed) {
          closed = true;
          throw new DOMException('The database connection is closing.', 'InvalidStateError');
        }
        return open.apply(this, arguments);
      };
    } },
  ];
  for (const c of STORAGE) {
    test(`storage with ${c.name}: the game plays; the player is told ${c.told ? 'once' : 'nothing'}`, async () => {
      const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
      await context.addInitScript(c.script);
      try {
        const page = await openPage(context, server.url);
        await waitForLine(page, FIRST_FRAME);
        const NOTICE = /^notice: Progress not saved: This browser does not let the game keep your progress\./;
        if (c.name === 'IndexedDB blocked') {
          // Known at the start: the notice is on the level selection; OK (Enter) closes it.
          await waitForLine(page, NOTICE);
          await waitForRest(page, 3000);
          await page.keyboard.press('Enter');
          await waitForLine(page, /^dialog: "Progress not saved" answered yes$/);
        }
        const css = canvasCss(PHONE.viewport);
        const plan = makePlan('win1', css.width, css.height);
        const turn = plan.steps.findIndex((step, i) => step.why === 'turn' && i > 0);
        await playPlan(page, plan, { touch: true, until: turn + 1 });   // the first move saves the first-run flag
        assert.deepEqual(matchLines(page.dravolinLog.lines), matchLines(plan.log.slice(0, plan.steps[turn].lines)));
        await waitForLine(page, /^storage: (saved|cannot save) UserDefault\.dat/);
        for (let i = 0; i < 2; ++i) {
          await writeProgressFile(page, 'UserDefault.dat', await page.evaluate(() => Array.from(FS.readFile('/data/UserDefault.dat'))));
        }
        assert.equal(count(page, NOTICE), c.told ? 1 : 0);
        assert.equal(count(page, /^storage: cannot save/) > 0, c.told);
        assert.deepEqual(page.dravolinLog.errors, []);
      } finally {
        await context.close();
      }
    });
  }

  // --- 3. a lost GPU context comes back ---------------------------------------------------
  test('a lost and restored WebGL context: the same picture, and the match goes on to its end', async () => {
    const shape = { ...PHONE, deviceScaleFactor: 1 };
    const context = await browser.newContext(shape);
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      const loseAndRestore = async (between) => {
        let mark = page.dravolinLog.lines.length;
        await page.evaluate(() => {
          window.dvLoser = document.getElementById('game').getContext('webgl').getExtension('WEBGL_lose_context');
          window.dvLoser.loseContext();
        });
        await waitForLine(page, /^Runtime: the WebGL context was lost/, { from: mark });
        if (between) await between();
        mark = page.dravolinLog.lines.length;
        await page.evaluate(() => window.dvLoser.restoreContext());
        await waitForLine(page, /^Runtime: the WebGL context is back/, { from: mark });
      };
      assert.ok(await waitForRest(page, 5000));
      const shot = () => page.locator('#game').screenshot();
      const levels = await shot();
      await loseAndRestore();
      assert.ok(await waitForRest(page, 5000));
      assert.deepEqual(await shot(), levels, 'the level selection is drawn as it was');

      // In the match, between the player's move and the computer's answer.
      const css = canvasCss(shape.viewport);
      const plan = makePlan('win1', css.width, css.height);
      const turn = plan.steps.findIndex((step, i) => step.why === 'turn' && step.lines > plan.steps[i - 1].lines);
      await playPlan(page, plan, { touch: true, until: turn });
      await loseAndRestore(async () => {
        const lines = page.dravolinLog.lines.length;
        await page.waitForTimeout(2000);   // the computer would have moved by now
        // The game's own lines only: a save pushed a moment late reports itself here too.
        assert.deepEqual(gameLines(page.dravolinLog.lines.slice(lines)), [], 'the match waits for its picture');
      });
      await playPlan(page, { ...plan, steps: plan.steps.slice(turn) }, { touch: true });
      await waitForLine(page, /^user win$/);
      await waitForLine(page, /^host showShareImagePath /, { timeout: 30000 });
      assert.deepEqual(gameLines(page.dravolinLog.lines), gameLines(plan.log));
      assert.deepEqual(page.dravolinLog.errors, []);
    } finally {
      await context.close();
    }
  });

  // --- 4. failures in plain words ------------------------------------------------------------
  // A server of the page that can cut a file: the headers promise the whole, half arrives,
  // and the connection closes.
  async function cuttingServer() {
    const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
      '.webmanifest': 'application/manifest+json' };
    const cut = new Set();
    const http = createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
      let body;
      try {
        if (name.includes('..')) throw new Error('outside');
        body = readFileSync(path.join(distDir, name));
      } catch {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
        'Content-Length': body.length, 'Cache-Control': 'no-store' });
      if (cut.has(name)) res.write(body.subarray(0, body.length >> 1), () => res.destroy());
      else res.end(body);
    });
    await new Promise((resolve) => http.listen(0, '127.0.0.1', resolve));
    return { url: `http://127.0.0.1:${http.address().port}/`, cut,
      close: () => new Promise((done) => { http.close(done); http.closeAllConnections(); }) };
  }

  // WCAG's contrast of two CSS colours.
  const CONTRAST = (fg, bg) => {
    const lum = (css) => {
      const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [x, y] = [lum(fg), lum(bg)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  };

  const FAILURES = [
    { name: 'no WebGL', title: 'The game cannot be drawn here', retry: true, script: () => {
      if (sessionStorage.getItem('dvTried')) return;
      sessionStorage.setItem('dvTried', '1');
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
      };
    } },
    { name: 'a cut program download', title: 'The game did not load', retry: true, cut: 'dravolin.wasm' },
    { name: 'a cut package download', title: 'The game did not load', retry: true, cut: 'levels-2x.pack' },
    { name: 'a browser too old', title: 'This browser is too old for the game', retry: false,
      script: () => { delete window.WebAssembly; } },
  ];
  for (const f of FAILURES) {
    test(`${f.name}: a message in plain words${f.retry ? ', and Try again starts the game' : ''}`, async () => {
      const own = await cuttingServer();
      if (f.cut) own.cut.add(f.cut);
      const context = await browser.newContext({ ...PHONE });
      if (f.script) await context.addInitScript(f.script);
      try {
        const page = await openPage(context, own.url);
        const box = page.locator('#message');
        await box.waitFor({ state: 'visible', timeout: 15000 });
        assert.equal(await box.locator('h1').textContent(), f.title);
        const text = await box.innerText();
        assert.doesNotMatch(text, /ASSERTIONS|Aborted|Error|wasm|\.js\b|undefined/, 'no developer text');
        const colours = await page.evaluate(() => {
          const style = (sel) => getComputedStyle(document.querySelector(sel));
          const button = document.querySelector('#message button');
          return { text: style('#message p').color, title: style('#message h1').color, panel: style('#message .panel').backgroundColor,
            button: button && [style('#message button').color, style('#message button').backgroundColor] };
        });
        assert.ok(CONTRAST(colours.text, colours.panel) >= 4.5, `text contrast ${CONTRAST(colours.text, colours.panel)}`);
        assert.ok(CONTRAST(colours.title, colours.panel) >= 4.5);
        if (process.env.DRAVOLIN_WEB_SHOTS) {
          mkdirSync(process.env.DRAVOLIN_WEB_SHOTS, { recursive: true });
          await page.screenshot({ path: path.join(process.env.DRAVOLIN_WEB_SHOTS, f.name.replace(/\W+/g, '-') + '.png') });
        }
        assert.equal(!!colours.button, f.retry);
        if (!f.retry) return;
        assert.ok(CONTRAST(...colours.button) >= 4.5);
        assert.equal(await box.locator('button').textContent(), 'Try again');
        own.cut.clear();
        page.dravolinLog.errors.length = 0;   // the cut download's own (the loaders throw it)
        const mark = page.dravolinLog.lines.length;
        await box.locator('button').click();
        await waitForLine(page, FIRST_FRAME, { from: mark, timeout: 20000 });
        assert.equal(await page.locator('#message').count(), 0);
      } finally {
        await context.close();
        await own.close();
      }
    });
  }

  test('an abort of the running program: the message, its detail on the console only; Try again starts it', async () => {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      // A merge asked for 2 GB cannot get its memory: the program aborts.
      await page.evaluate(() => {
        setTimeout(() => Module._dv_web_merge_progress(Module._malloc(4), 0, 0x7ffffff0, 0, 0x7ffffff0, Module._malloc(4)), 0);
      });
      const box = page.locator('#message');
      await box.waitFor({ state: 'visible', timeout: 15000 });
      assert.equal(await box.locator('h1').textContent(), 'The game stopped');
      assert.doesNotMatch(await box.innerText(), /ASSERTIONS|Aborted|abort/i);
      assert.ok(page.dravolinLog.lines.some((l) => /^page: the program stopped\b/.test(l)), 'the detail is on the console');
      page.dravolinLog.errors.length = 0;   // the abort's own
      const mark = page.dravolinLog.lines.length;
      await box.locator('button').click();
      await waitForLine(page, FIRST_FRAME, { from: mark });
    } finally {
      await context.close();
    }
  });

  // --- 11. the back button on the level selection --------------------------------------------
  test('back on the level selection asks the game\'s quit question: No stays, Yes leaves the page', async () => {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
    try {
      // A page before the game (the icon, as a page of its own).
      const page = await openPage(context, server.url + 'icon-192.png');
      await page.goto(server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 3000);
      const asked = async () => {
        const mark = page.dravolinLog.lines.length;
        await page.goBack();
        await waitForLine(page, /^host confirmQuitApp$/, { from: mark });
        await waitForLine(page, /^dialog: "Quit Dravolin" shown$/, { from: mark });
        await waitForRest(page, 3000);
      };
      await asked();
      await page.keyboard.press('Escape');   // No
      await waitForLine(page, /^dialog: "Quit Dravolin" answered no$/);
      assert.equal(new URL(page.url()).pathname, '/', 'No stays');
      await waitForRest(page, 3000);
      await asked();   // the next back asks again
      await page.keyboard.press('Enter');   // Yes
      await waitForLine(page, /^dialog: "Quit Dravolin" answered yes$/);
      await page.waitForURL(server.url + 'icon-192.png', { timeout: 10000 });
    } finally {
      await context.close();
    }
  });

  test('Yes with no page before the game: the page says the game has ended, and Play again starts it', async () => {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
    try {
      // The game in a tab of its own, opened from a link: nothing before it in the tab.
      const opener = await openPage(context, server.url + 'icon-192.png');
      const opened = context.waitForEvent('page');
      await opener.evaluate((url) => window.open(url, '_blank', 'noopener'), server.url);
      const page = await opened;
      page.dravolinLog = { lines: [], errors: [] };
      page.on('console', (m) => { if (m.type() === 'log') page.dravolinLog.lines.push(m.text()); });
      page.on('pageerror', (e) => page.dravolinLog.errors.push(String(e)));
      await page.waitForFunction(() => window.Module && Module.dvFramesPresented > 0, null, { timeout: 15000 });
      assert.equal(await page.evaluate(() => history.length), 2, 'the page and the entry laid for the back button');
      await waitForRest(page, 3000);
      await page.keyboard.press('Escape');   // the back key, as the button gives it
      await waitForLine(page, /^dialog: "Quit Dravolin" shown$/);
      await waitForRest(page, 3000);
      await page.keyboard.press('Enter');
      await waitForLine(page, /^page: the game has ended$/);
      const box = page.locator('#message');
      await box.waitFor({ state: 'visible', timeout: 5000 });
      assert.equal(await box.locator('h1').textContent(), 'You have left the game');
      if (process.env.DRAVOLIN_WEB_SHOTS) {
        await page.screenshot({ path: path.join(process.env.DRAVOLIN_WEB_SHOTS, 'left.png') });
      }
      const mark = page.dravolinLog.lines.length;
      await box.locator('button').click();
      await waitForLine(page, FIRST_FRAME, { from: mark });
    } finally {
      await context.close();
    }
  });
});
