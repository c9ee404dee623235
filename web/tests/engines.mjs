// engines.mjs: the page in Firefox ESR and in WebKit, behind the subset of playwright's page
// that harness.mjs uses, so the Chromium tests' helpers (makePlan, playPlan, waitForLine,
// waitForRest, tap) drive them unchanged:
//
//   page.evaluate(fn, arg)                       fn runs in the page; its (awaited) result
//   page.waitForFunction(fn, arg, { timeout, polling })
//   page.waitForTimeout(ms)
//   page.locator(selector).boundingBox()         { x, y, width, height } in CSS pixels
//   page.mouse.click(x, y)
//   page.goto(url), page.reload()
//   page.dravolinLog                             { lines, errors }: the page's console.log lines
//   page.close()
//
// Both are real windows on an X server of their own (startXvfb): headless Firefox gives pages
// no WebGL on these machines, and WebKitGTK's MiniBrowser has no headless mode.
// - Firefox ESR (Debian's firefox-esr) through npm's puppeteer-core over WebDriver BiDi; its
//   console is heard from the start.
// - WebKit (Debian's webkit2gtk-driver: WebKitWebDriver, and WebKitGTK's MiniBrowser with
//   --automation) through plain W3C WebDriver over HTTP. WebDriver has no console capture, so
//   console.log is wrapped after each load: lines logged before it are not seen
//   (page.lateConsole is true) and a start is told by the page's rest, not by its line.
//
//   const x = await startXvfb();
//   const browser = await launchFirefox(x.display);   // or launchWebKit(x.display)
//   const page = await browser.newPage({ width: 400, height: 720 });
//   await page.goto(url);
//   ...
//   await browser.close(); await x.stop();
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';

export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The environment of a browser on `display`: X11 only, whatever the caller's session is.
function xEnvironment(display) {
  const env = { ...process.env, DISPLAY: display, GDK_BACKEND: 'x11', MOZ_ENABLE_WAYLAND: '0' };
  delete env.WAYLAND_DISPLAY;
  return env;
}

// An X server of its own (no TCP); resolves once it has told its display number.
export function startXvfb() {
  if (!existsSync('/usr/bin/Xvfb')) throw new Error('no /usr/bin/Xvfb (scripts/setup installs xvfb)');
  return new Promise((resolve, reject) => {
    const server = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '', errors = '';
    server.stderr.on('data', (d) => { errors += d; });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it started: ${errors.slice(-400)}`)));
    server.stdio[3].on('data', (d) => {
      said += d;
      if (!said.includes('\n')) return;
      server.removeAllListeners('exit');
      resolve({
        display: ':' + said.trim(),
        stop: () => new Promise((done) => { server.once('exit', done); server.kill(); }),
      });
    });
  });
}

// Polls `check` (an async function) until it gives a truthy value.
async function pollFor(check, { timeout = 30000, polling = 25 } = {}, what = 'the condition') {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(typeof polling === 'number' ? polling : 25);
  }
}

// The page API above on top of `run(fn, arg)` (a script in the page), `click(x, y)` and
// navigation; shared by both engines.
function pageOn(driver) {
  const page = {
    dravolinLog: { lines: [], errors: [] },
    lateConsole: !!driver.lateConsole,
    async evaluate(fn, arg) {
      await driver.sync?.(page);
      return driver.run(fn, arg);
    },
    async waitForFunction(fn, arg, options = {}) {
      return pollFor(() => page.evaluate(fn, arg), options, String(fn).slice(0, 80));
    },
    async waitForTimeout(ms) {
      await sleep(ms);
      await driver.sync?.(page);
    },
    locator(selector) {
      return {
        boundingBox: () => driver.run((s) => {
          const r = document.querySelector(s).getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        }, selector),
      };
    },
    mouse: { click: (x, y) => driver.click(x, y) },
    goto: async (url) => { await driver.goto(url); await driver.loaded?.(page); },
    reload: async () => { await driver.reload(); await driver.loaded?.(page); },
    close: () => driver.close(),
  };
  return page;
}

// --- Firefox ESR: puppeteer-core over WebDriver BiDi ---------------------------------------
export async function launchFirefox(display) {
  if (!existsSync(FIREFOX)) throw new Error(`no ${FIREFOX} (scripts/setup installs firefox-esr)`);
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: false,
    env: xEnvironment(display),
    extraPrefsFirefox: {
      // No traffic of the browser's own: the machine reaches only the package registries.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'media.autoplay.default': 0,
      'webgl.force-enabled': true,
    },
  });
  return {
    async newPage(viewport) {
      const pp = await browser.newPage();
      await pp.setViewport(viewport);
      const page = pageOn({
        run: (fn, arg) => pp.evaluate(fn, arg),
        click: (x, y) => pp.mouse.click(x, y),
        goto: (url) => pp.goto(url),
        reload: () => pp.reload(),
        close: () => pp.close(),
      });
      pp.on('console', (m) => { if (m.type() === 'log') page.dravolinLog.lines.push(m.text()); });
      pp.on('pageerror', (e) => page.dravolinLog.errors.push(String(e)));
      return page;
    },
    close: () => browser.close(),
  };
}

// --- WebKit: WebKitWebDriver and MiniBrowser over plain W3C WebDriver -----------------------
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function webdriver(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) {
    const v = answer.value || {};
    throw new Error(`WebDriver ${method} ${path}: ${response.status} ${v.error || ''} ${v.message || ''}`.trim());
  }
  return answer.value;
}

// console.log and the page's errors, kept in the page until fetched.
const CAPTURE = () => {
  if (window.__dvCapture) return;
  window.__dvCapture = { lines: [], errors: [] };
  const log = console.log;
  console.log = function (...args) {
    window.__dvCapture.lines.push(args.map(String).join(' '));
    return log.apply(this, args);
  };
  window.addEventListener('error', (e) => window.__dvCapture.errors.push(String(e.message)));
};

export async function launchWebKit(display) {
  for (const file of [WEBKIT_DRIVER, MINIBROWSER]) {
    if (!existsSync(file)) throw new Error(`no ${file} (scripts/setup installs webkit2gtk-driver)`);
  }
  const port = await freePort();
  const driverProcess = spawn(WEBKIT_DRIVER, ['--host=127.0.0.1', `--port=${port}`],
    { stdio: ['ignore', 'ignore', 'pipe'], env: xEnvironment(display) });
  let driverErrors = '';
  driverProcess.stderr.on('data', (d) => { driverErrors += d; });
  const base = `http://127.0.0.1:${port}`;
  await pollFor(() => webdriver(base, 'GET', '/status').then((s) => s && s.ready, () => false),
    { timeout: 15000, polling: 100 }, 'WebKitWebDriver to start').catch((e) => {
    driverProcess.kill();
    throw new Error(`${e.message}: ${driverErrors.slice(-400)}`);
  });
  const sessions = [];
  return {
    async newPage(viewport) {
      const session = await webdriver(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
          },
        },
      });
      const id = session.sessionId;
      sessions.push(id);
      const call = (method, path, body) => webdriver(base, method, `/session/${id}${path}`, body);
      // The window's inner size is the viewport: the window grows by what its frame takes.
      const resize = async () => {
        await call('POST', '/window/rect', { width: viewport.width, height: viewport.height });
        const inner = await call('POST', '/execute/sync', { script: 'return [innerWidth, innerHeight]', args: [] });
        await call('POST', '/window/rect', {
          width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1],
        });
      };
      const run = async (fn, arg) => {
        const script = 'const done = arguments[arguments.length - 1];' +
          `Promise.resolve().then(() => (${fn.toString()})(arguments[0]))` +
          '.then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));';
        const result = await call('POST', '/execute/async', { script, args: [arg === undefined ? null : arg] });
        if (result && result.error) throw new Error('in the page: ' + result.error);
        return result ? result.value : null;
      };
      const driver = {
        lateConsole: true,
        run,
        async sync(p) {
          const got = await run(() => {
            const c = window.__dvCapture;
            return c ? { lines: c.lines.splice(0), errors: c.errors.splice(0) } : null;
          });
          if (got) {
            p.dravolinLog.lines.push(...got.lines);
            p.dravolinLog.errors.push(...got.errors);
          }
        },
        async loaded(p) { await run(CAPTURE); await driver.sync(p); },
        async click(x, y) {
          await call('POST', '/actions', {
            actions: [{
              type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
              actions: [
                { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                { type: 'pointerDown', button: 0 },
                { type: 'pointerUp', button: 0 },
              ],
            }],
          });
          await call('DELETE', '/actions');
        },
        goto: (url) => call('POST', '/url', { url }),
        reload: () => call('POST', '/refresh', {}),
        close: async () => {
          sessions.splice(sessions.indexOf(id), 1);
          await call('DELETE', '').catch(() => {});
        },
      };
      await call('POST', '/timeouts', { script: 60000, pageLoad: 60000 });
      await resize();
      return pageOn(driver);
    },
    async close() {
      for (const id of sessions.splice(0)) await webdriver(base, 'DELETE', `/session/${id}`).catch(() => {});
      await new Promise((done) => { driverProcess.once('exit', done); driverProcess.kill(); });
    },
  };
}
