// app.js: the page around the game's wasm — messages in plain words when the game cannot
// run, layout, progress storage shared by every page of the game, the browser's back button
// and leaving the page, tab visibility, the first-gesture sound unlock, the host services
// that need the browser (share, new tab) and the offline service worker. Loaded before
// dravolin.js, it defines the `Module` that Emscripten's output reads.
'use strict';

(function () {
  if (window.dravolinTooOld) return;   // index.html said so in plain words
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

  // --- messages in plain words ------------------------------------------------------------
  // When the game cannot run (or has ended), the page says so in the game's colours (the
  // #message block of index.html's style), with a button where trying again can help. The
  // detail of a failure goes to the console only.
  const MESSAGES = {
    webgl: ['The game cannot be drawn here',
      'This browser does not let the game draw its board (WebGL is turned off or missing). Turn on hardware ' +
      'acceleration in the browser\'s settings, or open the game in another browser.', 'Try again'],
    download: ['The game did not load',
      'A part of the game could not be downloaded. Check your connection, then try again.', 'Try again'],
    stopped: ['The game stopped', 'Something went wrong and the game had to stop.', 'Try again'],
    graphics: ['The picture was lost', 'The browser took the game\'s picture away and did not give it back.', 'Try again'],
    left: ['You have left the game', 'You can close this tab now.', 'Play again'],
  };
  let shown = null;   // the kind of message on the page
  function showMessage(kind) {
    if (shown || !MESSAGES[kind]) return;
    shown = kind;
    const [title, text, action] = MESSAGES[kind];
    setStatus('');
    const box = document.createElement('div');
    box.id = 'message';
    box.setAttribute('role', 'alert');
    const panel = document.createElement('div');
    panel.className = 'panel';
    const heading = document.createElement('h1');
    heading.textContent = title;
    const words = document.createElement('p');
    words.textContent = text;
    panel.append(heading, words);
    if (action) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = action;
      button.addEventListener('click', () => location.reload());
      panel.append(button);
      setTimeout(() => button.focus(), 0);
    }
    box.append(panel);
    document.body.append(box);
    canvas.style.visibility = 'hidden';
    console.log('page: message: ' + title);
  }

  // An error of the page's own scripts before the game runs: a download that failed or was
  // cut (the packages' loaders throw it). Once the game runs, a trap of the program stops
  // its loop for good: the same as an abort. Errors of others (extensions) are not ours.
  window.addEventListener('error', (e) => {
    if (shown) return;
    const error = e.error;
    const trap = typeof WebAssembly === 'object' && error instanceof WebAssembly.RuntimeError;
    let ours = false;
    try { ours = !!e.filename && new URL(e.filename, location.href).origin === location.origin; } catch (x) { ours = false; }
    if (!ours && !trap) return;
    console.log('page: error: ' + ((error && error.stack) || e.message));
    if (!started) showMessage(trap ? 'stopped' : 'download');
    else if (trap || /dravolin\.js$/.test(e.filename || '')) showMessage('stopped');
  });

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
  let gl = null;
  try {
    gl = canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false,
                                      premultipliedAlpha: false, preserveDrawingBuffer: false });
  } catch (e) {
    gl = null;
  }
  if (!gl) {
    console.log('page: this browser gives the page no WebGL');
    showMessage('webgl');
  }
  // A lost context is kept restorable (before the engine runs; the engine does it after),
  // and one that never comes back while the page is seen is said in plain words.
  let contextLost = false, losses = 0;
  canvas.addEventListener('webglcontextlost', (e) => {
    if (!started) e.preventDefault();
    contextLost = true;
    const loss = ++losses;
    const check = () => {
      if (loss !== losses || (!contextLost && !Module.dvGraphicsLost)) return;   // back (the engine on it too)
      if (!document.hidden) showMessage('graphics');
      else setTimeout(check, 10000);
    };
    setTimeout(check, 10000);
  });
  canvas.addEventListener('webglcontextrestored', () => { contextLost = false; });

  // --- progress on IndexedDB -------------------------------------------------------------
  // Each file of /data is a record of its own (the database, store and record shape that
  // Emscripten's IDBFS used, so what earlier builds stored is read as it is). A save writes
  // only the file the game saved and never deletes a record: several pages (tabs, an
  // installed app's window) save into the same records. Progress only grows, so a save
  // reads the stored record and writes the game's own merge of it and this page's copy
  // (ProgressMerge.h, dv_web_merge_progress) in one readwrite transaction; IndexedDB runs
  // those one after another, so neither of two pages saving at once loses the other's
  // progress. The merge goes into this page's copy too (the game takes it up), and the other
  // pages hear of the save (BroadcastChannel; and they read again when they become visible).
  // Saves that arrive while one runs go together right after it; each is reported once its
  // transaction has finished: "storage: saved NAME" or "storage: cannot save NAME: WHY".
  // A browser that keeps nothing (IndexedDB blocked, failing or full) is told to the player
  // once, in the game's own notice; the game plays on.
  const DB_NAME = DATA_DIR, DB_VERSION = 21, DB_STORE = 'FILE_DATA', FILE_MODE = 33188;
  const PROGRESS_FILES = ['UserDefault.dat', 'leaderboard.txt'];   // what other pages take up
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('dravolin-progress') : null;
  let database = null;        // a promise of the open connection
  let saving = false;
  const toSave = new Set();   // saved by the game, not yet stored
  const unsaved = new Set();  // whose last save failed: stored with the next one
  let storageBroken = false, storageTold = false, firstFrame = false, persistAsked = false;

  const why = (e) => (e && (e.message || e.name)) || String(e);
  const pathOf = (name) => DATA_DIR + '/' + name;
  function nameOf(key) {
    if (typeof key !== 'string' || !key.startsWith(DATA_DIR + '/')) return null;
    const name = key.substring(DATA_DIR.length + 1);
    // Plain names only; an atomic save's temporary file is never progress.
    if (!/^[^/]+$/.test(name) || name === '.' || name === '..' || /\.tmp\.[A-Za-z0-9]{6}$/.test(name)) return null;
    return name;
  }
  const bytesOf = (c) => (c instanceof Uint8Array ? c : ArrayBuffer.isView(c) ? new Uint8Array(c.buffer, c.byteOffset, c.byteLength)
    : c instanceof ArrayBuffer ? new Uint8Array(c) : null);
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function readMine(name) {
    try { return FS.readFile(pathOf(name)); } catch (e) { return null; }
  }

  function openDatabase() {
    if (database) return database;
    const opening = new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION);   // throws where there is no IndexedDB
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(DB_STORE) ? request.transaction.objectStore(DB_STORE)
          : db.createObjectStore(DB_STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => {
        const db = request.result;
        // Closed under the page (storage cleared, an upgrade elsewhere): the next use opens it again.
        db.onclose = () => { if (database === opening) database = null; };
        db.onversionchange = () => { db.close(); if (database === opening) database = null; };
        resolve(db);
      };
      request.onerror = () => reject(request.error || new Error('IndexedDB did not open'));
      request.onblocked = () => console.log('storage: waiting for another page to let go of the store');
    });
    database = opening;
    opening.catch(() => { if (database === opening) database = null; });
    return opening;
  }

  // The stored files by name (all of them, or those named).
  function readStored(names) {
    return openDatabase().then((db) => new Promise((resolve, reject) => {
      const found = new Map();
      const tx = db.transaction(DB_STORE, 'readonly');
      const store = tx.objectStore(DB_STORE);
      const take = (key, value) => {
        const name = nameOf(key), bytes = value && bytesOf(value.contents);
        if (name && bytes) found.set(name, bytes);
      };
      if (names) {
        for (const name of names) {
          const request = store.get(pathOf(name));
          request.onsuccess = () => take(pathOf(name), request.result);
        }
      } else {
        const request = store.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return;
          take(cursor.key, cursor.value);
          cursor.continue();
        };
      }
      tx.oncomplete = () => resolve(found);
      tx.onabort = tx.onerror = () => reject(tx.error || new Error('the read was cut short'));
    }));
  }

  // The game's merge (one function for the desktop and the page); this page's copy when the
  // program is not there yet.
  function mergeProgress(name, stored, mine) {
    if (typeof Module._dv_web_merge_progress !== 'function') return mine;
    const nameBytes = new TextEncoder().encode(name + '\0');
    const lengthAt = (nameBytes.length + stored.length + mine.length + 3) & ~3;
    const at = Module._malloc(lengthAt + 4);
    if (!at) return mine;
    try {
      let heap = Module.HEAPU8;
      heap.set(nameBytes, at);
      heap.set(stored, at + nameBytes.length);
      heap.set(mine, at + nameBytes.length + stored.length);
      const out = Module._dv_web_merge_progress(at, at + nameBytes.length, stored.length,
        at + nameBytes.length + stored.length, mine.length, at + lengthAt);
      heap = Module.HEAPU8;   // the merge may have grown the memory
      const length = new DataView(heap.buffer).getInt32(at + lengthAt, true);
      return heap.slice(out, out + length);
    } finally {
      Module._free(at);
    }
  }

  // One transaction: each file's stored record is read, merged with this page's copy as it
  // is now (later saves of the same file are in it), and written. Resolves with the names
  // whose merge differs from this page's copy (the copy now holds the merge).
  function storeFiles(names) {
    return openDatabase().then((db) => new Promise((resolve, reject) => {
      const changed = [];
      let failure = null;
      const tx = db.transaction(DB_STORE, 'readwrite');
      const store = tx.objectStore(DB_STORE);
      for (const name of names) {
        const request = store.get(pathOf(name));
        request.onsuccess = () => {
          const mine = readMine(name);
          if (!mine) return;   // gone from the folder: nothing to store, and nothing is deleted
          const stored = request.result && bytesOf(request.result.contents);
          const merged = stored ? mergeProgress(name, stored, mine) : mine;
          try {
            store.put({ timestamp: new Date(), mode: FILE_MODE, contents: merged }, pathOf(name));
          } catch (e) {   // a write refused at once (the quota, say): nothing of this save is kept
            failure = e;
            tx.abort();
            return;
          }
          if (!sameBytes(merged, mine)) {
            FS.writeFile(pathOf(name), merged);
            changed.push(name);
          }
        };
      }
      tx.oncomplete = () => resolve(changed);
      tx.onabort = tx.onerror = () => reject(failure || tx.error || new Error('the save was cut short'));
    }));
  }

  function persist(name) {
    toSave.add(name);
    for (const n of unsaved) toSave.add(n);
    unsaved.clear();
    if (!saving) saveWaiting();
  }
  function saveWaiting() {
    if (!toSave.size) return;
    const names = Array.from(toSave);
    toSave.clear();
    saving = true;
    // A connection the browser closed fails at once: once more on a new one.
    storeFiles(names).catch(() => { database = null; return storeFiles(names); }).then((changed) => {
      for (const n of names) console.log('storage: saved ' + n);
      if (channel) channel.postMessage({ saved: names });
      if (changed.length) progressChanged();
      // The leaderboard is written when a won match submits its score: the first win is
      // worth asking the browser to keep the storage.
      if (names.includes('leaderboard.txt')) askToKeepStorage();
    }, (e) => {
      for (const n of names) {
        console.log('storage: cannot save ' + n + ': ' + why(e));
        unsaved.add(n);
      }
      storageFailed();
    }).then(() => {
      saving = false;
      saveWaiting();
    });
  }

  function progressChanged() {
    if (started && typeof Module._dv_web_progress_changed === 'function') Module._dv_web_progress_changed();
  }

  // What other pages stored: merged into this page's copy, which the game takes up.
  function takeUp(names) {
    if (!started) return;
    const wanted = (names || PROGRESS_FILES).filter((n) => PROGRESS_FILES.includes(n));
    if (!wanted.length) return;
    readStored(wanted).then((found) => {
      let changed = false;
      for (const [name, stored] of found) {
        const mine = readMine(name);
        const merged = mine ? mergeProgress(name, stored, mine) : stored;
        if (mine && sameBytes(merged, mine)) continue;
        FS.writeFile(pathOf(name), merged);
        console.log('storage: took up ' + name);
        changed = true;
      }
      if (changed) progressChanged();
    }, (e) => console.log('storage: cannot read what other pages saved: ' + why(e)));
  }
  if (channel) channel.onmessage = (e) => { if (e.data && Array.isArray(e.data.saved)) takeUp(e.data.saved); };

  function storageFailed() {
    storageBroken = true;
    tellStorageFailure();
  }
  // In the game's own notice, once, as soon as the game shows its first frame.
  function tellStorageFailure() {
    if (!storageBroken || storageTold || !firstFrame || typeof Module._dv_web_storage_failed !== 'function') return;
    storageTold = true;
    Module._dv_web_storage_failed();
  }

  function askToKeepStorage() {
    if (persistAsked) return;
    persistAsked = true;
    if (!navigator.storage || typeof navigator.storage.persist !== 'function') {
      console.log('storage: this browser cannot be asked to keep the storage');
      return;
    }
    navigator.storage.persist().then(
      (granted) => console.log('storage: persistent storage ' + (granted ? 'granted' : 'not granted')),
      (e) => console.log('storage: persistent storage not granted: ' + why(e)));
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

  // --- the back button, leaving, visibility, the sound unlock ------------------------------
  // One history entry of our own above the page's: the browser's back button pops it, the
  // game hears its back key (in a match: back to the level selection; on the level
  // selection: the game's quit question), and the entry is laid again so the next back
  // press arrives too.
  let leaving = false;
  function armBack() { history.pushState({ dravolinBack: true }, ''); }
  window.addEventListener('popstate', () => {
    if (leaving) return;
    if (started && Module._dv_web_back) Module._dv_web_back();
    armBack();
  });

  // The game has ended (Yes to its quit question). An installed app's window closes where
  // the browser lets it; a tab goes back past the game's two entries (its own and the one
  // laid for the back button) to the page before. Where there is none, the page says so.
  function leave() {
    leaving = true;
    const standalone = ['standalone', 'fullscreen', 'minimal-ui'].some((m) => matchMedia('(display-mode: ' + m + ')').matches) ||
      navigator.standalone === true;
    if (standalone) window.close();
    history.go(-2);
    setTimeout(() => { if (document.visibilityState === 'visible') showMessage('left'); }, 1500);
  }
  // Back here from the page before (the browser's forward, or its page cache): a new start.
  window.addEventListener('pageshow', (e) => { if (e.persisted && leaving) location.reload(); });

  // (The engine hears visibility itself: a hidden tab is its background.) A page that
  // shows again reads what other pages stored meanwhile.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) takeUp(null);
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
    setStatus: (text) => { if (!started && !shown) setStatus(text ? 'Loading…' : ''); },
    preRun: [function () {
      mark('dravolin-prerun');
      FS.mkdir(DATA_DIR);
      addRunDependency('dravolin-progress');
      // The stored files into /data before the game starts. A store that does not answer
      // within 5 s does not hold the game up (it then counts as failing).
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        mark('dravolin-progress-read');
        removeRunDependency('dravolin-progress');
      };
      const late = setTimeout(() => {
        console.log('storage: IndexedDB does not answer; the game starts without the saved progress');
        storageFailed();
        finish();
      }, 5000);
      let reading;
      try { reading = readStored(null); } catch (e) { reading = Promise.reject(e); }
      reading.then((found) => {
        if (done) return;
        for (const [name, bytes] of found) FS.writeFile(pathOf(name), bytes);
      }, (e) => {
        console.log('storage: cannot read saved progress: ' + why(e));
        storageFailed();
      }).then(() => { clearTimeout(late); finish(); });
    }],
    onRuntimeInitialized: () => { started = true; if (!shown) setStatus(''); layout(); },
    // The detail goes to the console only (Emscripten's own line says it too).
    onAbort: (what) => {
      console.log('page: the program stopped' + (what ? ': ' + what : ' (abort)'));
      showMessage(started ? 'stopped' : /wasm|fetch|compile|download|network|failed/i.test(String(what)) ? 'download' : 'stopped');
    },
    // What other pages stored while this one started is taken up at once.
    dvFirstFrame: () => { firstFrame = true; tellStorageFailure(); takeUp(null); },
    dvQuit: leave,
    dvFailed: (kind) => showMessage(kind),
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
  for (const src of gl ? ['common.js', 'pictures-' + pictureScale + 'x.js', 'sounds.js', 'dravolin.js'] : []) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;   // run in this order
    script.onerror = () => {
      console.log('page: cannot load ' + src);
      showMessage('download');
    };
    document.body.appendChild(script);
  }
})();
