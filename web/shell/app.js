// app.js: the page around the game's wasm — layout, progress storage, the browser's back
// button, tab visibility, the first-gesture sound unlock, the host services that need the
// browser (share, new tab) and the offline service worker. Loaded before dravolin.js, it
// defines the `Module` that Emscripten's output reads.
'use strict';

(function () {
  const DESIGN_WIDTH = 640, DESIGN_HEIGHT = 1136;   // the game's portrait design shape
  const DATA_DIR = '/data';                          // the writable directory, on IndexedDB
  const canvas = document.getElementById('game');
  const statusLine = document.getElementById('status');
  let started = false;

  // For the benchmark's timeline (bench/web_bench.mjs).
  const mark = (name) => { if (window.performance && performance.mark) performance.mark(name); };

  function setStatus(text, isError) {
    if (!statusLine) return;
    statusLine.textContent = text || '';
    statusLine.className = isError ? 'error' : '';
    statusLine.style.display = text ? 'block' : 'none';
  }

  // --- layout: the portrait column, drawn at device pixels --------------------------------
  // An upright phone (narrower than 640:1136) gives the canvas the whole viewport; anything
  // wider gets a centred column of the design's shape, the page background beside it.
  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    const cssW = window.dravolinCanvasCssWidth(vw, vh);   // index.html's
    const cssH = Math.max(1, vh);
    const dpr = window.devicePixelRatio || 1;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const pxW = Math.max(1, Math.round(cssW * dpr)), pxH = Math.max(1, Math.round(cssH * dpr));
    if (canvas.width !== pxW) canvas.width = pxW;
    if (canvas.height !== pxH) canvas.height = pxH;
    if (started && Module._dv_web_resized) Module._dv_web_resized();
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  // A change of devicePixelRatio alone (browser zoom, a move to another screen) fires no
  // resize everywhere: watch the ratio itself.
  (function watchRatio() {
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const onChange = () => { query.removeEventListener('change', onChange); layout(); watchRatio(); };
    query.addEventListener('change', onChange);
  })();
  layout();
  // The WebGL context, made now so that the browser sets up its GPU side while the program
  // downloads; the engine's request for it (same attributes) gets this one.
  canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false,
                               premultipliedAlpha: false, preserveDrawingBuffer: false });

  // --- progress on IndexedDB -------------------------------------------------------------
  // The game writes its files to MEMFS under /data (mounted as IDBFS); each save is pushed
  // to IndexedDB at once. Saves that arrive while a push runs are pushed together right
  // after it, so no save is ever left behind, and each is reported only when its push has
  // finished: "storage: saved NAME" or "storage: cannot save NAME: WHY".
  let pushing = false;
  let waiting = [];   // names of saves not yet covered by a finished push
  function persist(name) {
    waiting.push(name);
    if (!pushing) pushNow();
  }
  function pushNow() {
    const names = waiting;
    waiting = [];
    pushing = true;
    FS.syncfs(false, (error) => {
      pushing = false;
      for (const n of names) {
        if (error) console.log('storage: cannot save ' + n + ': ' + (error.message || error.name || error));
        else console.log('storage: saved ' + n);
      }
      // A connection the browser closed (storage cleared, a database upgrade elsewhere)
      // fails every later push: the next push opens the database afresh. It sends the
      // whole folder's changes, so what failed now is pushed with the next save.
      if (error && typeof IDBFS !== 'undefined' && IDBFS.dbs) delete IDBFS.dbs[DATA_DIR];
      if (waiting.length) pushNow();
    });
  }

  // --- host services that need the browser -----------------------------------------------
  function openPage(url) {
    // A new tab that cannot reach back into this page.
    const tab = window.open(url, '_blank', 'noopener,noreferrer');
    if (tab === null) console.log('host: the browser blocked the new tab for ' + url);
  }

  function download(blob, fileName) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = fileName;
    link.rel = 'noopener';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // The picture goes to the Web Share API where the browser can share files; otherwise,
  // or when the share is refused, it is offered as a download under the same name.
  function sharePicture(path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      console.log('host: no picture to share at ' + path);
      return;
    }
    const fileName = path.substring(path.lastIndexOf('/') + 1) || 'Dravolin_Score.jpg';
    const blob = new Blob([bytes], { type: 'image/jpeg' });
    let file = null;
    try { file = new File([blob], fileName, { type: 'image/jpeg' }); } catch (e) { file = null; }
    if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], title: 'Dravolin' })
        .then(() => console.log('host: shared ' + fileName))
        .catch((e) => {
          if (e && e.name === 'AbortError') { console.log('host: share cancelled'); return; }
          console.log('host: share refused (' + (e && e.name) + '); downloading ' + fileName);
          download(blob, fileName);
        });
      return;
    }
    console.log('host: downloading ' + fileName);
    download(blob, fileName);
  }

  // --- the back button, visibility, the sound unlock -------------------------------------
  // One history entry of our own: the browser's back button pops it, the game hears its
  // back key, and the entry is laid again so the next back press arrives too.
  function armBack() { history.pushState({ dravolinBack: true }, ''); }
  window.addEventListener('popstate', () => {
    if (started && Module._dv_web_back) Module._dv_web_back();
    armBack();
  });

  // (The engine hears visibility itself: a hidden tab is its background.) Saves still
  // waiting for a push go now, before the browser may discard a hidden page.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && started && waiting.length && !pushing) pushNow();
  });

  // Mobile browsers start audio suspended until a gesture: resume on the first ones.
  function unlockSound() {
    if (Module.dvAudio) Module.dvAudio.start();
    const ctx = Module.dvAudioContext;
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, unlockSound, { capture: true, passive: true });
  }

  // Nothing of the page scrolls, zooms or opens menus: only the game hears gestures.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);

  // --- the service worker (offline; a new build replaces the cached one) -----------------
  // Each build's worker caches every file of that build under its own content version, and
  // a page runs wholly on one version. A new build's worker installs in the background and
  // waits: the page in use has every file it runs on, and a match in progress is not cut
  // short. The next start of the page hands over to the waiting worker and reloads at once,
  // before anything of the game is lost (a reload alone would keep the old worker).
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    let controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // A new build took over: start again on its files. (On the first visit the first
      // worker takes charge of a page that runs on the same files: nothing to do.)
      if (controlled) location.reload();
      controlled = true;
    });
    const build = document.documentElement.dataset.build;   // this page's version (build-web)
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').then((registration) => {
        if (registration.waiting && controlled) {
          registration.waiting.postMessage({ type: 'activate' });
          return;
        }
        // The new worker may have taken over while this page was loading, before it could
        // hear of it: its build's copy is then gone, and the page starts again on the new one.
        if (controlled && build) {
          // (Once a session: a copy the browser evicted must not make the page loop.)
          return caches.has('dravolin-' + build).then((kept) => {
            const once = 'dravolin-restarted-for-' + build;
            try {
              if (kept || sessionStorage.getItem(once)) return;
              sessionStorage.setItem(once, '1');
            } catch (e) {
              return;
            }
            location.reload();
          });
        }
      }).catch((e) => console.log('page: no offline copy (' + (e && e.message) + ')'));
    });
  }

  // --- Emscripten's Module ----------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    // Every line of the game (debug log, sound, host) reaches the console as it is.
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    setStatus: (text) => { if (!started) setStatus(text ? 'Loading…' : ''); },
    preRun: [function () {
      mark('dravolin-prerun');
      FS.mkdir(DATA_DIR);
      FS.mount(IDBFS, {}, DATA_DIR);
      addRunDependency('dravolin-progress');
      FS.syncfs(true, (error) => {
        if (error) console.log('storage: cannot read saved progress: ' + (error.message || error));
        mark('dravolin-progress-read');
        removeRunDependency('dravolin-progress');
      });
    }],
    onRuntimeInitialized: () => { started = true; setStatus(''); layout(); },
    onAbort: (what) => setStatus('The game stopped: ' + what, true),
    dvPersist: persist,
    dvSharePicture: sharePicture,
    dvOpenPage: openPage,
  };
  if (history.state === null || !history.state.dravolinBack) armBack();

  // --- the program and its assets ----------------------------------------------------------
  // The pictures at the scale the engine will pick: the frame's pixels per design unit (the
  // canvas's width over the design's 640) rounded up to 1, 2 or 3 (Director::assetScaleFor). Each package's loader
  // runs before the program, in order, so all of /assets is in place before main.
  const pictureScale = window.dravolinPictureScale(canvas.width);   // index.html's, as it preloaded
  for (const src of ['common.js', 'pictures-' + pictureScale + 'x.js', 'sounds.js', 'dravolin.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;   // run in this order
    script.onerror = () => setStatus('The game could not be loaded (' + src + ').', true);
    document.body.appendChild(script);
  }
})();
