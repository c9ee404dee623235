// Undo on the page, in Debian's Chromium: the option switched on in the options dialog, moves
// played and taken back through the accessible mirror (the board's cells and the Undo button
// found by name, Enter pressed on them), and a reload in between: the match resumed from
// match.txt is taken back past the reload to its first move.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DESKTOP, FIRST_FRAME, launchBrowser, openPage, recordLiveRegion, serveDist, waitForLine, waitForRest,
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

// (The end of each exchange, the computer's answer drawn and the turn back with white, and of
// each undo is said in the live region: recordLiveRegion.)

const saidCount = (page) => page.evaluate(() => window.dravolinSaid.length);

// Resolves once the live region says a text matching `pattern` after its first `from` texts.
async function waitForSaid(page, pattern, from) {
  await page.waitForFunction(({ source, n }) => window.dravolinSaid.slice(n).some((t) => new RegExp(source).test(t)),
    { source: pattern.source, n: from }, { timeout: 30000, polling: 25 });
}

// The board as the mirror names its cells ("row R, column C: white"), in order.
const boardCells = (page) => page.getByRole('gridcell').allTextContents();

// Waits until the mirror shows `cells` (it follows the game's frames).
async function waitForBoard(page, cells, what) {
  const start = Date.now();
  for (;;) {
    const now = await boardCells(page);
    if (JSON.stringify(now) === JSON.stringify(cells)) return;
    if (Date.now() - start > 10000) assert.deepEqual(now, cells, what);
    await page.waitForTimeout(50);
  }
}

// White's move through the mirror: the cell named `from`, then `to` (names without their
// state), then the computer's answer, saved and drawn.
async function playMove(page, from, to) {
  const said = await saidCount(page);
  await page.getByRole('gridcell', { name: new RegExp(`^${from}: white$`) }).press('Enter');
  await page.getByRole('gridcell', { name: new RegExp(`^${to}: empty, (copy|jump) target$`) }).press('Enter');
  await waitForSaid(page, /^You (copied|jumped) .* The computer /, said);
  await page.getByRole('gridcell', { name: /, selected$/ }).waitFor({ state: 'detached' });
}

// A first move of white's piece `from`: its first copy target in the mirror's order.
async function firstCopyOf(page, from) {
  await page.getByRole('gridcell', { name: new RegExp(`^${from}: white$`) }).press('Enter');
  const target = page.getByRole('gridcell', { name: /: empty, copy target$/ }).first();
  await target.waitFor({ state: 'attached' });
  const name = (await target.textContent()).replace(/: empty, copy target$/, '');
  await page.keyboard.press('Escape');   // the back key drops the selection
  await page.getByRole('gridcell', { name: /, selected$/ }).waitFor({ state: 'detached' });
  return name;
}

async function pressUndo(page, whiteMove) {
  const mark = page.dravolinLog.lines.length;
  const said = await saidCount(page);
  await page.getByRole('button', { name: 'Undo', exact: true }).press('Enter');
  await waitForLine(page, new RegExp(`^undo: back to white's move ${whiteMove}$`), { from: mark });
  await waitForSaid(page, /^Move taken back\. /, said);
  await waitForLine(page, /^storage: saved match\.txt$/, { from: mark });   // the undone match, stored
}

const whitePiece = async (page) =>
  (await page.getByRole('gridcell', { name: /: white$/ }).first().textContent()).replace(/: white$/, '');

describe('undo on the page', () => {
  test('the option on in the dialog; two moves taken back through the mirror, across a reload', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    await recordLiveRegion(context);
    try {
      const page = await openPage(context, server.url);
      const log = page.dravolinLog;
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 5000);

      // The options dialog: Undo on, saved and pushed to the page's storage. (A screen
      // reader's activation, a click on the mirror's element: Enter on the Options button
      // opens the dialog and answers it at once on the page, a fault of its own.)
      let mark = log.lines.length;
      await page.getByRole('button', { name: 'Options', exact: true }).dispatchEvent('click');
      await page.getByRole('dialog', { name: 'Options' }).waitFor({ state: 'attached' });
      await page.getByRole('button', { name: 'Undo: Off', exact: true }).dispatchEvent('click');
      await waitForLine(page, /^options: undo on$/, { from: mark });
      await waitForLine(page, /^storage: saved options\.txt$/, { from: mark });
      await page.getByRole('button', { name: 'OK', exact: true }).dispatchEvent('click');
      await page.getByRole('dialog').waitFor({ state: 'detached' });

      await page.getByRole('button', { name: 'Level 1', exact: true }).press('Enter');
      await page.getByRole('grid', { name: 'Board' }).waitFor({ state: 'attached' });
      await page.getByRole('button', { name: 'Undo', exact: true }).waitFor({ state: 'attached' });
      await waitForRest(page, 2000);   // the opening's fade (a match never rests)
      const start = await boardCells(page);
      assert.equal(start.length, 61);

      // White's first move and the computer's answer; Undo gives the first board back, and
      // the same move again gets the same answer.
      const piece = await whitePiece(page);
      const target = await firstCopyOf(page, piece);
      await playMove(page, piece, target);
      const afterFirst = await boardCells(page);
      assert.notDeepEqual(afterFirst, start, 'the move and its answer are on the board');
      await pressUndo(page, 1);
      await waitForBoard(page, start, 'the first board, back');
      await playMove(page, piece, target);
      await waitForBoard(page, afterFirst, 'the same answer as before the undo');

      // A second move, then the page is reloaded: the match opens as it stood.
      const second = await whitePiece(page);
      const secondTarget = await firstCopyOf(page, second);
      mark = log.lines.length;
      await playMove(page, second, secondTarget);
      await waitForLine(page, /^storage: saved match\.txt$/, { from: mark });   // stored before the reload
      const afterSecond = await boardCells(page);
      mark = log.lines.length;
      await page.reload();
      await waitForLine(page, FIRST_FRAME, { from: mark });
      await page.getByRole('grid', { name: 'Board' }).waitFor({ state: 'attached' });
      assert.ok(!log.lines.slice(mark).some((l) => /^On menu button/.test(l)), 'the match resumed, no level tapped');
      await waitForBoard(page, afterSecond, 'the resumed match as it stood');

      // Undo past the reload, back to the first move, then nothing more to take back.
      await pressUndo(page, 2);
      await waitForBoard(page, afterFirst, 'the board after the first move, from before the reload');
      await pressUndo(page, 1);
      await waitForBoard(page, start, 'the first board, from before the reload');
      mark = log.lines.length;
      await page.getByRole('button', { name: 'Undo', exact: true }).press('Enter');
      await waitForLine(page, /^onUndoMenu$/, { from: mark });
      await page.waitForTimeout(300);
      assert.ok(!log.lines.slice(mark).some((l) => /^undo: /.test(l)), 'nothing before the first move');
      assert.deepEqual(await boardCells(page), start);
      assert.deepEqual(log.errors, []);
    } finally {
      await context.close();
    }
  });
});
