// harness.mjs: what the browser tests and the page benchmark share — Debian's Chromium
// through playwright-core, the page served on 127.0.0.1, the console as a log to wait on,
// and taps in the game's design units.
//
// Environment: DRAVOLIN_WEB_DIST (the built dist/, default build-web/dist) and
// DRAVOLIN_WEB_PLAN (the desktop web_match_plan program, default build/web_match_plan),
// DRAVOLIN_ASSET_DIR (its assets, default build/assets), CHROMIUM (default: chromium on PATH).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const distDir = process.env.DRAVOLIN_WEB_DIST || path.join(root, 'build-web', 'dist');
const planTool = process.env.DRAVOLIN_WEB_PLAN || path.join(root, 'build', 'web_match_plan');
const assetDir = process.env.DRAVOLIN_ASSET_DIR || path.join(path.dirname(planTool), 'assets');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (scripts/setup installs Debian\'s); or set CHROMIUM');
}

// Chromium without its background traffic (the machine has no network but the registries)
// and with WebGL on its software GPU. Headless mode has SwiftShader by default, but behind
// a path that reads every frame back: a 1080x2220 canvas then shows some 9 frames a second
// even when a frame is only a clear. ANGLE's SwiftShader backend composites directly
// (50-60 fps for the same clears here). --use-gl=swiftshader would leave no WebGL at all.
export async function launchBrowser() {
  if (!existsSync(path.join(distDir, 'index.html'))) throw new Error(`no page at ${distDir} (scripts/build-web)`);
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader'],
  });
}

export async function serveDist() {
  return startServer(distDir, 0);
}

// The page's line once its first frame is shown.
export const FIRST_FRAME = /^page: first frame$/;

// Where the level selection's item of `level` (1 to 4) is, in design units.
export const levelItem = (design, level) => [level % 2 === 1 ? 210 : 430, design[1] / 2 + (level <= 2 ? 110 : -110)];

// The phone and desktop shapes the tests and the benchmark use.
export const PHONE = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 };

// A page with its console collected. `log.lines` holds every console line in order.
export async function openPage(context, url) {
  const page = await context.newPage();
  const log = { lines: [], errors: [] };
  // The page's lines (console.log); the browser's own warnings stay out.
  page.on('console', (m) => { if (m.type() === 'log') log.lines.push(m.text()); });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.dravolinLog = log;
  await page.goto(url);
  return page;
}

// Resolves with the line once a console line from index `from` on matches.
export async function waitForLine(page, pattern, { from = 0, timeout = 15000 } = {}) {
  const log = page.dravolinLog;
  const start = Date.now();
  for (;;) {
    for (let i = from; i < log.lines.length; ++i) if (pattern.test(log.lines[i])) return { line: log.lines[i], index: i };
    if (log.errors.length) throw new Error('page error: ' + log.errors.join('; '));
    if (Date.now() - start > timeout) {
      throw new Error(`no console line ${pattern} within ${timeout} ms; last lines:\n  ` + log.lines.slice(-15).join('\n  '));
    }
    await page.waitForTimeout(20);
  }
}

// The page is at rest once its frame loop has paused (nothing moves, nothing is drawn).
export async function waitForRest(page, maxMs) {
  try {
    await page.waitForFunction(() => window.Module && Module.dvAtRest === true, null, { timeout: maxMs, polling: 25 });
    return true;
  } catch {
    return false;
  }
}

// Design units (640 wide, y up from the bottom) -> page coordinates of the canvas.
export async function designToPage(page, design, x, y) {
  const box = await page.locator('#game').boundingBox();
  const scale = box.width / design[0];
  return { x: box.x + x * scale, y: box.y + box.height - y * scale };
}

// A real tap: a touch on phones, a click of the mouse on desktops.
export async function tap(page, design, x, y, { touch }) {
  const p = await designToPage(page, design, x, y);
  if (touch) await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
}

// Waits after a plan's wait of `frames` frames: for the page's rest or the planned time (and
// a little), whichever comes first. The planned time is the game's, not the wall clock's: a
// frame steps the game by the time since the last one but by at most a quarter second, so
// on a loaded machine an animation can take longer than planned.
export async function waitPlanned(page, frames) {
  const until = (await page.evaluate(() => (window.Module && Module.dvPlayedSeconds) || 0)) + (frames / 60) * 1.2 + 0.3;
  await page.waitForTimeout(50);
  await page.waitForFunction(
    (t) => Module.dvAtRest === true || Module.dvPlayedSeconds >= t, until, { timeout: 120000, polling: 25 });
}

// Runs a plan's steps: taps, then after each wait the page's rest or the planned time
// (waitPlanned; a match never rests: its board keeps a light animation).
export async function playPlan(page, plan, { touch, until = plan.steps.length } = {}) {
  for (const step of plan.steps.slice(0, until)) {
    if (step.tap) {
      await tap(page, plan.design, step.tap[0], step.tap[1], { touch });
      await page.waitForTimeout(40);
    } else if (step.wait) {
      await waitPlanned(page, step.wait);
    }
  }
}

// The plan of a match on a canvas of this CSS shape (see tests/web/web_match_plan.cpp).
export function makePlan(mode, cssWidth, cssHeight) {
  if (!existsSync(planTool)) throw new Error(`no ${planTool} (the desktop build makes it)`);
  const dir = mkdtempSync(path.join(tmpdir(), 'dravolin-plan-'));
  const out = path.join(dir, 'plan.json');
  const args = [assetDir, String(cssWidth), String(cssHeight), mode, out];
  if (mode === 'level4') args.push(path.join(dir, 'settings'));
  execFileSync(planTool, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  const plan = JSON.parse(readFileSync(out, 'utf8'));
  plan.settingsDir = mode === 'level4' ? path.join(dir, 'settings') : null;
  return plan;
}

// The canvas's CSS size for a viewport, as app.js lays it out.
export function canvasCss(viewport) {
  const w = Math.max(1, Math.min(viewport.width, Math.floor(viewport.height * 640 / 1136)));
  return { width: w, height: viewport.height };
}

// The lines a headless run logs too: everything but the page's own ("page: ...",
// "storage: ...", the backend's "Runtime: ...", each host's notes on how it carried a call
// out, "host: ..."). The shared picture's folder differs (the page's is /data), so only its
// name is kept.
export function gameLines(lines) {
  return lines.filter((l) => !/^(page|storage|Runtime|host): /.test(l))
    .map((l) => l.replace(/^(host showShareImagePath )\S*\/([^/]+)$/, '$1$2'));
}

// Makes the page hidden or visible as a switch of tabs does (headless Chromium shows every
// page): document.hidden and visibilityState, then the visibilitychange event.
export async function setTabHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Puts a file into the page's progress folder and saves it as the game's saves do (the
// page merges it with what is stored); resolves once it is stored.
export async function writeProgressFile(page, name, bytes) {
  const mark = page.dravolinLog.lines.length;
  await page.evaluate(({ name, data }) => {
    FS.writeFile('/data/' + name, new Uint8Array(data));
    Module.dvPersist(name);
  }, { name, data: Array.from(bytes) });
  const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  await waitForLine(page, new RegExp('^storage: (saved|cannot save) ' + escaped + '\\b'), { from: mark });
}

// Every text the page's live region is given, in order (its emptying between two texts aside),
// in window.dravolinSaid of each page of the context opened after this call.
export async function recordLiveRegion(context) {
  await context.addInitScript(() => {
    window.dravolinSaid = [];
    new MutationObserver((records) => {
      const live = document.getElementById('a11y-live');
      if (!live || !records.some((r) => live.contains(r.target))) return;
      if (live.textContent) window.dravolinSaid.push(live.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
}

// Every picture of every package decoded by the page's pictures' worker (index.html) both ways:
// by WebCodecs' ImageDecoder and by the WebGL readback. Resolves with whether the browser has
// ImageDecoder and, per picture, "package/name: N bytes differ" or the way that failed and why.
export async function decodeBothWays(page) {
  return page.evaluate(async () => {
    const pictures = window.dravolinPictures;
    if (!pictures || !(await pictures.ready)) return { codecs: false, worker: false, pictures: [] };
    const run = (bytes, via) => new Promise((resolve, reject) => {
      const id = pictures.next++;
      pictures.jobs[id] = { resolve, reject };
      const copy = bytes.slice().buffer;
      pictures.worker.postMessage({ id, bytes: copy, via }, [copy]);
    });
    const found = [];
    for (const [name, index] of Object.entries(window.dravolinLoading.packs)) {
      const whole = new Uint8Array(await (await fetch(name + '.pack')).arrayBuffer());
      for (const [file, offset, size] of index.files) {
        if (!/\.png$/.test(file)) continue;
        const bytes = whole.subarray(offset, offset + size);
        const [viaCodecs, viaWebGl] = await Promise.all(['codecs', 'webgl'].map((via) => run(bytes, via)
          .then((pixels) => ({ pixels }), (e) => ({ error: via + ': ' + e.message }))));
        let said = viaWebGl.error || viaCodecs.error;
        if (!said) {
          let differ = Math.abs(viaCodecs.pixels.length - viaWebGl.pixels.length);
          for (let i = 0; i < Math.min(viaCodecs.pixels.length, viaWebGl.pixels.length); ++i)
            if (viaCodecs.pixels[i] !== viaWebGl.pixels[i]) ++differ;
          said = differ + ' bytes differ';
        }
        found.push(name + '/' + file + ': ' + said);
      }
    }
    return { codecs: typeof ImageDecoder === 'function', worker: true, pictures: found };
  });
}
