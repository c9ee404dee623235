// web_bench.mjs: the page's size and speed in Debian's headless Chromium, served from
// 127.0.0.1 (a benchmark: figures, never a pass or fail).
//
//   node bench/web_bench.mjs [DIST]     (default build-web/dist; scripts/bench-web builds first)
//
// - bytes fetched before the first frame, each file and in all, as sent gzip-compressed
//   (the test server compresses what the browser accepts);
// - time from navigation to the first frame (performance mark "dravolin-first-frame"),
//   over several cold loads (a new browser context each: no HTTP or service-worker cache),
//   on loopback and on a slow 4G link (CDP: 150 ms round trip, 1.6 Mbit/s down), each also
//   with the CPU slowed 4 times; with the splash's first paint and the longest task of the
//   page (and the longest after that first paint);
// - the bytes of a first visit's first 30 s as the server sent them: the page alone (no
//   service worker) and with its offline copy being made;
// - Lighthouse 12.2.3 (web/package.json) on Debian's Chromium, mobile preset, three runs and
//   their median: the four scores, total blocking time, first contentful paint and largest
//   contentful paint;
// - a level-4 match at 360x740 with devicePixelRatio 3, and again at 1 (the same frames at a
//   ninth of the pixels): frames drawn per second while the board animates, the intervals
//   between drawn frames, and the main thread's time inside each;
// - frames presented by the level selection at rest over 5 s (a page at rest draws none);
// - screenshots in build-web/bench/: the level selection and that match at ratio 3, the
//   level selection and a level-1 board at 1280x800 (a centred portrait column).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdirSync, writeFileSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { cpus, loadavg } from 'node:os';
import { startServer } from '../web/serve.mjs';
import {
  DESKTOP, PHONE, canvasCss, distDir, launchBrowser, makePlan, openPage, root, serveDist, tap, waitForLine, waitForRest,
  writeProgressFile,
} from '../web/tests/harness.mjs';

const outDir = path.join(root, 'build-web', 'bench');
mkdirSync(outDir, { recursive: true });
const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById('game'), r = c.getBoundingClientRect();
  return `canvas ${c.width}x${c.height} px, ${r.width}x${r.height} CSS px at x=${r.left}, ratio ${devicePixelRatio}`;
});
const kb = (n) => (n / 1024).toFixed(1) + ' KB';

const server = await serveDist();
const browser = await launchBrowser();
// A server of its own for the first visits, which counts what it sends.
let sent = 0;
const countingServer = await startServer(distDir, 0, { onSent: (name, bytes) => { sent += bytes; } });
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8) };

// Every long task of the page (over 50 ms), from its start.
const watchLongTasks = () => {
  window.dravolinLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.dravolinLongTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) { /* no long-task timing */ }
};

// One cold load of the page at 360x740, ratio 3, on this link and CPU: the splash's first
// paint, the first frame, and the page's long tasks until 4 s after it.
async function coldLoad({ network = null, cpu = 1 } = {}) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
  try {
    const page = await context.newPage();
    await page.addInitScript(watchLongTasks);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    if (cpu !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    await page.goto(server.url);
    await page.waitForFunction(() => performance.getEntriesByName('dravolin-first-frame').length > 0, null,
      { timeout: 60000, polling: 10 });
    await page.waitForTimeout(4000);
    return await page.evaluate(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return {
        first: performance.getEntriesByName('dravolin-first-frame')[0].startTime,
        splash: paint ? paint.startTime : NaN,
        tasks: window.dravolinLongTasks || [],
      };
    });
  } finally {
    await context.close();
  }
}
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const report = [];
const say = (line) => { console.log(line); report.push(line); };


// A level-4 match at 360x740 CSS pixels and this devicePixelRatio: frames drawn per second
// while the board moves (the level selection's rest and the screenshots at ratio 3 too).
async function level4Match(ratio) {
  const css = canvasCss(PHONE.viewport);
  const plan = makePlan('level4', css.width, css.height);
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: ratio });
  const page = await openPage(context, server.url);
  await waitForLine(page, /^page: first frame$/);
  await writeProgressFile(page, 'UserDefault.dat', readFileSync(path.join(plan.settingsDir, 'UserDefault.dat')));
  const mark = page.dravolinLog.lines.length;
  await page.reload();
  await waitForLine(page, /^page: first frame$/, { from: mark });
  await waitForRest(page, 3000);

  // --- the level selection at rest ---------------------------------------------------------
  if (ratio === 3) {
    const rested = await waitForRest(page, 5000);
    const atRest = await page.evaluate(() => Module.dvFramesPresented);
    await page.waitForTimeout(5000);
    const afterRest = await page.evaluate(() => Module.dvFramesPresented);
    say(`level selection at rest${rested ? '' : ' (NOT at rest)'}: ${afterRest - atRest} frames presented in 5 s`);
    await page.screenshot({ path: path.join(outDir, 'levels-ratio3.png') });
    say(`screenshot: ${path.join(outDir, 'levels-ratio3.png')} (${await canvasSize(page)})`);
  }

  const samples = [];   // [time ms, frames presented]
  let sampling = false;
  const sampler = (async () => {
    while (sampling !== null) {
      if (sampling) samples.push(await page.evaluate(() => [performance.now(), Module.dvFramesPresented]));
      await page.waitForTimeout(100);
    }
  })();
  let shot = false;
  for (const step of plan.steps) {
    if (step.tap) {
      await tap(page, plan.design, step.tap[0], step.tap[1], { touch: true });
      await page.waitForTimeout(40);
      continue;
    }
    if (step.why === 'turn') sampling = true;
    await page.waitForTimeout((step.wait / 60) * 1000 + 200);
    sampling = false;
    if (step.why === 'turn' && !shot && samples.length > 10 && ratio === 3) {
      await page.screenshot({ path: path.join(outDir, 'level4-ratio3.png') });
      shot = true;
    }
  }
  sampling = null;
  await sampler;
  // Frame rate over the sampled stretches (consecutive samples 100 ms apart, in a turn).
  let frames = 0, ms = 0;
  for (let i = 1; i < samples.length; ++i) {
    const dt = samples[i][0] - samples[i - 1][0];
    if (dt > 400) continue;   // a gap between turns
    frames += samples[i][1] - samples[i - 1][1];
    ms += dt;
  }
  const intervals = await page.evaluate(() => Module.dvFrameIntervals ? Module.dvFrameIntervals.slice() : []);
  const work = await page.evaluate(() => Module.dvFrameWork ? Module.dvFrameWork.slice() : []);
  say(`level-4 match at 360x740, ratio ${ratio} (${360 * ratio}x${740 * ratio} px): ${(frames / (ms / 1000)).toFixed(1)} frames drawn per second ` +
      `over ${(ms / 1000).toFixed(1)} s of the computer's turns and animations`);
  if (intervals.length) {
    intervals.sort((a, b) => a - b);
    const q = (p) => intervals[Math.min(intervals.length - 1, Math.floor(p * intervals.length))].toFixed(1);
    say(`  frame intervals: median ${q(0.5)} ms (${(1000 / Number(q(0.5))).toFixed(0)} fps while it moves), ` +
        `95th percentile ${q(0.95)} ms, worst ${q(1)} ms (${intervals.length} frames)`);
  }
  if (work.length) {
    work.sort((a, b) => a - b);
    const q = (p) => work[Math.min(work.length - 1, Math.floor(p * work.length))].toFixed(1);
    say(`  main thread per drawn frame (engine step and GL calls): median ${q(0.5)} ms, 95th percentile ${q(0.95)} ms`);
  }
  if (ratio === 3) say(`screenshot: ${path.join(outDir, 'level4-ratio3.png')}`);
  await context.close();
}

try {
  // (Every figure depends on how busy the machine is.)
  say(`machine: ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(' / ')} (1 / 5 / 15 min)`);
  // --- what the first frame needs, and how soon it comes ---------------------------------
  const loads = [];
  let fetched = null;
  for (let run = 0; run < 5; ++run) {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    const page = await context.newPage();
    const files = new Map();
    page.on('response', async (response) => {
      const url = new URL(response.url());
      if (url.protocol === 'blob:' || url.origin + '/' !== server.url) return;   // (the page's worker is a blob)
      const headers = await response.allHeaders();
      const body = await response.body().catch(() => null);
      const sent = body ? (headers['content-encoding'] === 'gzip' ? gzipSync(body, { level: 9 }).length : body.length) : 0;
      files.set(url.pathname, { sent, raw: body ? body.length : 0, at: Date.now() });
    });
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(server.url);
    await page.waitForFunction(() => performance.getEntriesByName('dravolin-first-frame').length > 0, null,
      { timeout: 20000, polling: 10 });
    const timeline = await page.evaluate(() => ({
      first: performance.getEntriesByName('dravolin-first-frame')[0].startTime,
      main: (performance.getEntriesByName('dravolin-main')[0] || {}).startTime,
      marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
      files: performance.getEntriesByType('resource').map((r) => [new URL(r.name).pathname, r.startTime, r.responseEnd]),
    }));
    loads.push(timeline.first);
    if (run === 4) {
      say('timeline of the last load (ms after navigation):');
      for (const [name, start, end] of timeline.files) say(`  ${name.padEnd(24)} ${start.toFixed(0).padStart(5)} .. ${end.toFixed(0).padStart(5)}`);
      for (const [name, at] of timeline.marks) say(`  ${name.padEnd(24)} ${at.toFixed(0).padStart(5)}`);
    }
    // Only what was asked for before the first frame (the match's package follows at once,
    // and may be in before the wait above has seen the frame).
    if (!fetched) {
      const before = new Set(timeline.files.filter(([, start]) => start < timeline.first).map(([name]) => name));
      fetched = [...files.entries()].filter(([name]) => name === '/' || before.has(name));
    }
    await context.close();
  }
  let total = 0;
  say('fetched before the first frame (gzip as served):');
  for (const [name, f] of fetched.sort((a, b) => b[1].sent - a[1].sent)) {
    total += f.sent;
    say(`  ${name.padEnd(24)} ${kb(f.sent).padStart(10)}  (${kb(f.raw)} uncompressed)`);
  }
  say(`  ${'all'.padEnd(24)} ${kb(total).padStart(10)}  = ${(total / 1e6).toFixed(3)} MB`);
  loads.sort((a, b) => a - b);
  say(`first frame after navigation, 5 cold loads: ${loads.map((t) => t.toFixed(0)).join(', ')} ms ` +
      `(median ${loads[2].toFixed(0)} ms)`);

  // --- the first frame on loopback and on slow 4G, with and without a 4x slower CPU ---------
  let longest = [0, 0], longestAfterPaint = [0, 0];
  for (const [label, network, cpu, runs] of [['loopback', null, 1, 5], ['loopback, CPU 4x slower', null, 4, 3],
    ['slow 4G (150 ms, 1.6 Mbit/s)', SLOW_4G, 1, 3], ['slow 4G, CPU 4x slower', SLOW_4G, 4, 3]]) {
    const results = [];
    for (let run = 0; run < runs; ++run) results.push(await coldLoad({ network, cpu }));
    say(`${label}: first frame ${results.map((r) => r.first.toFixed(0)).join(', ')} ms (median ` +
        `${median(results.map((r) => r.first)).toFixed(0)} ms); splash painted at ` +
        `${results.map((r) => r.splash.toFixed(0)).join(', ')} ms`);
    const tasks = results.flatMap((r) => r.tasks.map((t) => [...t, r.splash]));
    const worst = tasks.reduce((m, t) => (t[1] > m[1] ? t : m), [0, 0]);
    say(`  longest task: ${worst[1].toFixed(0)} ms at ${worst[0].toFixed(0)} ms` +
        ` (${tasks.length} tasks over 50 ms in ${runs} loads)`);
    if (cpu === 1 && network === null) {
      longest = worst;
      longestAfterPaint = tasks.filter((t) => t[0] >= t[2]).reduce((m, t) => (t[1] > m[1] ? t : m), [0, 0]);
    }
  }
  say(`longest task of the page on loopback at full speed: ${longest[1].toFixed(0)} ms; ` +
      `after the first paint: ${longestAfterPaint[1].toFixed(0)} ms`);

  // --- a first visit's downloads: the page alone, and with the offline copy ----------------
  const firstVisit = {};
  for (const [label, serviceWorkers] of [['the page alone (no service worker)', 'block'],
    ['with the offline copy', 'allow']]) {
    const context = await browser.newContext({ ...PHONE, serviceWorkers });
    const page = await context.newPage();
    sent = 0;
    await page.goto(countingServer.url);
    await page.waitForTimeout(30000);
    const cached = await page.evaluate(() => caches.keys().then((k) => k.join(' ')).catch(() => ''));
    say(`first visit, first 30 s, ${label}: ${kb(sent)} sent${cached ? ' (cache ' + cached + ')' : ''}`);
    firstVisit[serviceWorkers] = sent;
    await context.close();
  }
  say(`  with the offline copy / the page alone: ${(firstVisit.allow / firstVisit.block).toFixed(3)}`);

  // --- Lighthouse, mobile preset: three runs, each reported, then the median ---------------------
  const lighthouse = path.join(root, 'web', 'node_modules', '.bin', 'lighthouse');
  const runs = [];
  for (let run = 0; run < 3; ++run) {
    const lhOut = path.join(outDir, `lighthouse-${run + 1}.json`);
    try {
      // (Not a synchronous child: this process serves the page Lighthouse loads.)
      await promisify(execFile)(lighthouse, [server.url, '--output=json', `--output-path=${lhOut}`, '--quiet',
        '--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --disable-background-networking'],
      { env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || '/usr/bin/chromium' }, timeout: 240000 });
      const lh = JSON.parse(readFileSync(lhOut, 'utf8'));
      const score = (c) => Math.round((lh.categories[c]?.score ?? NaN) * 100);
      const audit = (a) => lh.audits[a]?.numericValue ?? NaN;
      const r = { perf: score('performance'), tbt: audit('total-blocking-time'), fcp: audit('first-contentful-paint'),
        lcp: audit('largest-contentful-paint') };
      runs.push(r);
      say(`Lighthouse ${lh.lighthouseVersion} (mobile), run ${run + 1}: performance ${r.perf}, accessibility ` +
          `${score('accessibility')}, best practices ${score('best-practices')}, SEO ${score('seo')}; total blocking ` +
          `time ${r.tbt.toFixed(0)} ms, FCP ${r.fcp.toFixed(0)} ms, LCP ${r.lcp.toFixed(0)} ms, speed index ` +
          `${audit('speed-index').toFixed(0)} ms (report: ${lhOut})`);
      for (const c of ['performance', 'accessibility', 'best-practices', 'seo']) {
        for (const ref of lh.categories[c].auditRefs) {
          const a = lh.audits[ref.id];
          if (ref.weight > 0 && a.score !== null && a.score < 1) say(`  ${c}: ${ref.id} scores ${a.score} (${a.displayValue || ''})`);
        }
      }
      const tasks = lh.audits['long-tasks']?.details?.items || [];
      say(`  its long tasks (simulated, CPU 4x slower): ${tasks.slice(0, 6).map((t) => `${Math.round(t.duration)} ms ` +
          `(${t.url.split('/').pop() || t.url})`).join(', ')}`);
    } catch (e) {
      say(`Lighthouse run ${run + 1} failed: ${e.message.split('\n')[0]}`);
    }
  }
  if (runs.length) {
    say(`Lighthouse median of ${runs.length} runs: performance ${median(runs.map((r) => r.perf))}, total blocking time ` +
        `${median(runs.map((r) => r.tbt)).toFixed(0)} ms, FCP ${median(runs.map((r) => r.fcp)).toFixed(0)} ms, LCP ` +
        `${median(runs.map((r) => r.lcp)).toFixed(0)} ms`);
  }

  // --- a level-4 match at 360x740, ratio 3 (and at ratio 1: how much is the pixels) ----------
  await level4Match(3);
  await level4Match(1);

  // --- the desktop's portrait column: the whole level selection, then a whole board ------------
  const desk = await browser.newContext({ ...DESKTOP });
  const deskPage = await openPage(desk, server.url);
  await waitForLine(deskPage, /^page: first frame$/);
  await waitForRest(deskPage, 5000);
  await deskPage.screenshot({ path: path.join(outDir, 'levels-1280x800.png') });
  const deskCss = canvasCss(DESKTOP.viewport);
  const deskDesign = [640, (640 * deskCss.height) / deskCss.width];
  const deskMark = deskPage.dravolinLog.lines.length;
  await tap(deskPage, deskDesign, 210, deskDesign[1] / 2 + 110, { touch: false });   // level 1
  await waitForLine(deskPage, /^host hideAd$/, { from: deskMark });
  await deskPage.waitForTimeout(1500);
  await deskPage.screenshot({ path: path.join(outDir, 'board-1280x800.png') });
  say(`screenshots: ${path.join(outDir, 'levels-1280x800.png')}, ${path.join(outDir, 'board-1280x800.png')} ` +
      `(${await canvasSize(deskPage)})`);
  await desk.close();
} finally {
  await browser.close();
  await server.close();
  await countingServer.close();
}
writeFileSync(path.join(outDir, 'report.txt'), report.join('\n') + '\n');
