// The page by keyboard and screen reader, in Debian's Chromium: a whole level-1 match won
// with keys alone, the same win through the accessible mirror alone (elements found by
// their accessible names, Enter pressed on them), the live region's announcements, and
// axe-core's checks of the level selection, a match, the result overlay and a dialog.
//
//   node --test web/tests/    (after scripts/build-web; scripts/test runs it)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import {
  DESKTOP, FIRST_FRAME, canvasCss, gameLines, launchBrowser, makePlan, openPage, recordLiveRegion, serveDist, waitForLine,
  waitForRest, waitPlanned,
} from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');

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

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A plan's steps on the page: keys on the keyboard, presses on the mirror's elements, and
// after each wait the page's rest or the planned time (waitPlanned).
async function playSteps(page, steps) {
  for (const step of steps) {
    if (step.key) {
      await page.keyboard.press(step.key);
      await page.waitForTimeout(30);
    } else if (step.press) {
      const element = page.getByRole(step.press, { name: new RegExp('^' + escapeRegExp(step.name)) });
      await element.press('Enter');
      await page.waitForTimeout(30);
    } else if (step.wait) {
      await waitPlanned(page, step.wait);
    }
  }
}

async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

async function winBy(mode) {
  const context = await browser.newContext({ ...DESKTOP });
  await recordLiveRegion(context);
  try {
    const page = await openPage(context, server.url);
    await waitForLine(page, FIRST_FRAME);
    await waitForRest(page, 5000);
    const css = canvasCss(DESKTOP.viewport);
    const plan = makePlan(mode, css.width, css.height);
    await playSteps(page, plan.steps);
    await waitForLine(page, /^user win$/);
    // The game played as the headless run did, and said what it said, in order.
    assert.deepEqual(gameLines(page.dravolinLog.lines), gameLines(plan.log));
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(() => window.dravolinSaid), plan.said);
    return plan;
  } finally {
    await context.close();
  }
}

describe('the page by keyboard and screen reader', { concurrency: 2 }, () => {
  test('level 1 won with the keyboard alone; the live region says each move, the first piece and the result',
       async () => {
    const plan = await winBy('keys1');
    assert.ok(plan.steps.every((s) => !s.tap), 'no tap at all');
    const said = plan.said;
    assert.match(said[0], /^You copied to row \d+, column \d+ and took \d+\. The computer (copied|jumped) to row \d+, column \d+ and took \d+\. White \d+, black \d+\.$/);
    assert.ok(said.some((s) => / The computer jumped to row \d+, column \d+ and took \d+\./.test(s)), 'a jump');
    assert.ok(said.some((s) => /^You win\. White \d+, black \d+\.$/.test(s)), 'the result');
    assert.match(said[said.length - 1],
      /^You placed your first piece on row 7, column 7\. The computer placed its first piece on row \d+, column \d+\. White 1, black 1\.$/);
  });

  test('the same win through the accessible mirror: cells and buttons found by name, Enter pressed on them',
       async () => {
    const plan = await winBy('mirror1');
    assert.ok(plan.steps.some((s) => s.press === 'gridcell'), 'the board\'s cells were pressed');
    assert.ok(plan.steps.every((s) => !s.key && !s.tap), 'nothing but the mirror');
  });

  test('axe finds no violation on the level selection, in a match, on the result overlay and in a dialog; ' +
       'the mirror follows the game', async () => {
    const context = await browser.newContext({ ...DESKTOP });
    await recordLiveRegion(context);
    try {
      const page = await openPage(context, server.url);
      await waitForLine(page, FIRST_FRAME);
      await waitForRest(page, 5000);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      assert.equal(await page.getByRole('img', { name: /^Dravolin/ }).count(), 1, 'the canvas has a role and a name');
      for (const name of ['Level 1', 'Level 2, locked', 'Level 3, locked', 'Level 4, locked', 'Leaderboard', 'Rate Dravolin']) {
        assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
      }
      assert.deepEqual(await axeViolations(page), [], 'level selection');

      // A locked level, chosen, says so.
      await page.getByRole('button', { name: 'Level 2, locked' }).press('Enter');
      await page.waitForFunction(() => window.dravolinSaid.includes('Level 2 is locked. Win level 1 to unlock it.'));

      // The leaderboard's dialog: modal, its text and button in the mirror.
      await page.getByRole('button', { name: 'Leaderboard', exact: true }).press('Enter');
      await page.getByRole('dialog', { name: 'Leaderboard' }).waitFor({ state: 'attached' });
      assert.equal(await page.getByRole('button', { name: 'OK' }).count(), 1);
      assert.equal(await page.getByRole('button', { name: 'Rate Dravolin' }).count(), 0, 'beneath the dialog');
      assert.deepEqual(await axeViolations(page), [], 'dialog');
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });

      // A match: the board's grid, its scores; the focus is the game's cursor. Then the plan's
      // match by keys (the same match: nothing above drew from the game's random numbers).
      const css = canvasCss(DESKTOP.viewport);
      const plan = makePlan('keys1', css.width, css.height);
      const opening = plan.steps.findIndex((s) => s.why === 'fade');
      await page.getByRole('button', { name: 'Level 1', exact: true }).press('Enter');
      await page.getByRole('grid', { name: 'Board' }).waitFor({ state: 'attached' });
      await waitForRest(page, 2000);
      assert.equal(await page.getByRole('gridcell').count(), 61);
      assert.equal(await page.getByRole('gridcell', { name: /: white$/ }).count(), 1);
      assert.equal(await page.getByText(/^White \d+, black \d+$/).count(), 1, 'the scores');
      const focused = await page.evaluate(() => document.activeElement.textContent);
      assert.match(focused, /^row \d+, column \d+: white$/, 'the cursor starts on the white piece');

      const select = plan.steps.findIndex((s, i) => i > opening && s.key === 'Enter');
      await playSteps(page, plan.steps.slice(opening + 1, select + 1));   // to the first piece, selected
      await page.getByRole('gridcell', { name: /: white, selected$/ }).waitFor({ state: 'attached' });
      assert.ok(await page.getByRole('gridcell', { name: /: empty, copy target$/ }).count() > 0);
      assert.ok(await page.getByRole('gridcell', { name: /: empty, jump target$/ }).count() > 0);
      assert.deepEqual(await axeViolations(page), [], 'match');

      // The result overlay, at the end of the plan's match.
      const end = plan.steps.findIndex((s) => s.why === 'overlay');
      await playSteps(page, plan.steps.slice(select + 1, end + 1));
      await page.getByText('You Win', { exact: true }).waitFor({ state: 'attached' });
      assert.equal(await page.getByRole('button', { name: 'Next level' }).count(), 1);
      assert.deepEqual(await axeViolations(page), [], 'result overlay');
    } finally {
      await context.close();
    }
  });
});

// The mirror's buttons that open a dialog, with the dialog each opens.
const DIALOG_BUTTONS = [
  { button: 'Options', dialog: 'Options' },
  { button: 'How to play', dialog: 'How to play' },
  { button: 'Leaderboard', dialog: 'Leaderboard' },
];

// Opens the dialog of `button` by `how` (a key pressed on the mirror's button, or a screen
// reader's click on it) and checks that it stays open, its controls in the mirror and
// nothing beneath it, and that the focused OK is never blurred while the dialog comes in
// (a screen reader would hear it again each time); then closes it by `close` ('Escape', or
// the mirror's OK clicked).
async function openAndClose(page, { button, dialog }, how, close) {
  const what = `${button} by ${how}`;
  const mark = page.dravolinLog.lines.length;
  await page.evaluate(() => {
    window.dravolinBlurred = [];
    window.dravolinBlurs ||= document.addEventListener('focusout', (e) => {
      window.dravolinBlurred.push((e.target.dataset && e.target.dataset.id) || e.target.tagName);
    }, true) || true;
  });
  const element = page.getByRole('button', { name: button, exact: true });
  if (how === 'click') await element.dispatchEvent('click');
  else await element.press(how);
  await page.getByRole('dialog', { name: dialog }).waitFor({ state: 'attached' });
  await waitForRest(page, 3000);
  await page.waitForTimeout(300);
  assert.equal(await page.getByRole('dialog', { name: dialog }).count(), 1, `${what}: the dialog stays`);
  assert.equal(await page.getByRole('button', { name: 'OK', exact: true }).count(), 1, `${what}: its OK`);
  assert.equal(await page.getByRole('button', { name: button, exact: true }).count(), 0, `${what}: beneath it`);
  assert.ok(!page.dravolinLog.lines.slice(mark).some((l) => / answered /.test(l)), `${what}: not answered`);
  assert.deepEqual((await page.evaluate(() => window.dravolinBlurred)).filter((id) => id === 'dialog-yes'), [],
    `${what}: OK keeps the focus`);
  if (close === 'Escape') await page.keyboard.press('Escape');
  else await page.getByRole('button', { name: 'OK', exact: true }).dispatchEvent('click');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await waitForLine(page, new RegExp(`^dialog: "${escapeRegExp(dialog)}" answered (yes|no)$`), { from: mark });
}

describe('the mirror\'s buttons that open a dialog', { concurrency: 2 }, () => {
  // While the page still loads, its input gate holds the keys and hands them to the game
  // later; the key on the mirror's button must not click it meanwhile (the dialog would open
  // at once and the key's replay answer it). The sounds' package is held back to keep the
  // gate closed until the key is pressed.
  for (const target of DIALOG_BUTTONS) {
    test(`${target.button}: Enter and Space, while the page loads and after, open the dialog and it stays; ` +
         'Escape and OK close it; a screen reader\'s click opens it too', async () => {
      for (const key of ['Enter', ' ']) {
        const context = await browser.newContext({ ...DESKTOP });
        try {
          let release;
          const held = new Promise((resolve) => { release = resolve; });
          await context.route(/\/sounds\.pack$/, async (route) => { await held; await route.continue(); });
          const page = await openPage(context, server.url);
          await waitForLine(page, FIRST_FRAME);
          const element = page.getByRole('button', { name: target.button, exact: true });
          await element.waitFor({ state: 'attached' });
          const loaded = () => page.evaluate(() => performance.getEntriesByName('dravolin-all-loaded').length > 0);
          assert.equal(await loaded(), false, 'the page is still loading');
          await element.press(key);
          await page.waitForTimeout(200);
          release();
          await page.waitForFunction(() => performance.getEntriesByName('dravolin-all-loaded').length > 0);
          await page.getByRole('dialog', { name: target.dialog }).waitFor({ state: 'attached' });
          await waitForRest(page, 3000);
          await page.waitForTimeout(300);
          const what = `${JSON.stringify(key)} while the page loads`;
          assert.equal(await page.getByRole('dialog', { name: target.dialog }).count(), 1, `${what}: the dialog stays`);
          assert.ok(!page.dravolinLog.lines.some((l) => / answered /.test(l)), `${what}: not answered`);
          await page.keyboard.press('Escape');
          await page.getByRole('dialog').waitFor({ state: 'detached' });

          if (key !== ' ') continue;
          // Loaded: the keys and a screen reader's click, each closed one way or the other.
          for (const [how, close] of [['Enter', 'OK'], [' ', 'Escape'], ['click', 'OK']]) {
            await openAndClose(page, target, how, close);
          }
        } finally {
          await context.close();
        }
      }
    });
  }
});
