// app.js: the page around the game's wasm — the splash and the loading of the program and
// its packages, messages in plain words when the game cannot run, layout, progress storage
// shared by every page of the game, the browser's back button and leaving the page, tab
// visibility, the first-gesture sound unlock, the host services that need the browser
// (share, new tab) and the offline service worker. It defines the `Module` that Emscripten's
// output reads, then loads dravolin.js.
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

  // --- the splash: the game's colour, its title and a bar of the bytes loaded -------------
  // It covers the page from the first paint until the first frame is drawn (the canvas stays
  // hidden till then: no black, no change of colour), and again while a tap waits for the
  // match's pictures.
  const splash = document.getElementById('splash');
  const barFill = document.getElementById('bar-fill');
  function setStatus(text, isError) {
    if (!statusLine) return;
    statusLine.textContent = text || '';
    statusLine.className = isError ? 'error' : '';
  }
  // The bar steps at most every BAR_STEP_MS (and at once to its end): each step is a frame the
  // browser draws and composites, and on a slow or software GPU every such frame held up the
  // page's own WebGL calls of the start (its context, the shaders) by tens of milliseconds.
  const BAR_STEP_MS = 200;
  const progress = {
    loaded: 0, total: 1, shown: -1, at: -Infinity, timer: 0,
    // Bytes as they arrive (uncompressed: what the streams give), against the total of the
    // files being waited for.
    add(n) { this.loaded += n; this.draw(); },
    expect(total) { this.loaded = 0; this.total = Math.max(1, total); this.shown = -1; this.draw(); },
    draw() {
      const percent = Math.min(100, Math.floor((100 * this.loaded) / this.total));
      if (percent === this.shown || (this.timer && percent < 100)) return;
      clearTimeout(this.timer);
      this.timer = 0;
      const wait = this.at + BAR_STEP_MS - performance.now();
      if (percent < 100 && this.shown >= 0 && wait > 0) {
        this.timer = setTimeout(() => { this.timer = 0; this.draw(); }, wait);
        return;
      }
      this.at = performance.now();
      this.shown = percent;
      barFill.style.width = percent + '%';
      splash.setAttribute('aria-valuenow', String(percent));
    },
  };
  function showSplash(waiting) {
    splash.classList.toggle('waiting', !!waiting);
    splash.classList.remove('gone');
    splash.removeAttribute('aria-hidden');
  }
  function hideSplash() {
    splash.classList.add('gone');
    splash.setAttribute('aria-hidden', 'true');   // gone for readers too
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
    hideSplash();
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

  // --- layout: the portrait column inside the safe area, drawn at device pixels ------------
  // An upright phone (narrower than 640:1136) gives the canvas the whole safe area; anything
  // wider gets a centred column of the design's shape, the page background beside it and
  // under the notch (index.html's dravolinLayout).
  let pictureScale = 0;   // the scale of the pictures loaded, once known
  function layout() {
    const place = window.dravolinLayout();
    const dpr = window.devicePixelRatio || 1;
    canvas.style.left = place.left + 'px';
    canvas.style.top = place.top + 'px';
    canvas.style.width = place.width + 'px';
    canvas.style.height = place.height + 'px';
    const pxW = Math.max(1, Math.round(place.width * dpr)), pxH = Math.max(1, Math.round(place.height * dpr));
    if (canvas.width !== pxW) canvas.width = pxW;
    if (canvas.height !== pxH) canvas.height = pxH;
    // Another ratio (a zoom, another screen) may need the pictures of another scale: they
    // come, and the offline copy keeps them too.
    if (pictureScale && place.scale !== pictureScale && started) loadScale(place.scale);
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
  // The canvas's WebGL context. The GPU's warm-up worker (index.html) sets the browser's GPU
  // side up first, off the page's thread (made first here, that setting-up would hold the page
  // as long); then this is quick. The page decodes pictures with it where there is no worker; the
  // engine's request for it (same attributes) gets this one. No WebGL is said in plain words.
  let gl = null, glTried = false;
  function pageGl() {
    if (glTried) return gl;
    glTried = true;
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
    return gl;
  }
  // In a task of its own, once the GPU's warm-up worker has made its context (or after 1.5 s
  // without its word); the program starts in a later task (instantiateWasm, below), so that
  // the engine finds it made. (That worker is left as it is: ended, it took its context down in
  // a task of the page's of some 40 ms.)
  const warm = window.dravolinPictures ? window.dravolinPictures.warm : Promise.resolve();
  const contextMade = Promise.race([warm, new Promise((resolve) => setTimeout(resolve, 1500))])
    .then(() => new Promise((resolve) => setTimeout(() => {
      pageGl();
      setTimeout(resolve, 0);
    }, 0)));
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
  // (firstFrame: the game is drawn and has every package, so its own notice can show.)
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
      let failure = null, matchPut = null;
      const tx = db.transaction(DB_STORE, 'readwrite');
      const store = tx.objectStore(DB_STORE);
      for (const name of names) {
        const request = store.get(pathOf(name));
        request.onsuccess = () => {
          const mine = readMine(name);
          if (!mine) return;   // gone from the folder: nothing to store, and nothing is deleted
          const stored = request.result && bytesOf(request.result.contents);
          if (name === MATCH_FILE && !mayStoreMatch(stored)) return;
          const merged = stored ? mergeProgress(name, stored, mine) : mine;
          if (name === MATCH_FILE) matchPut = merged;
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
      tx.oncomplete = () => {
        if (matchPut) matchStored(matchPut);
        resolve(changed);
      };
      tx.onabort = tx.onerror = () => reject(failure || tx.error || new Error('the save was cut short'));
    }));
  }

  function persist(name) {
    if (name === MATCH_FILE && !match.held) {
      if (match.leaving) console.log('storage: match.txt stays in this page: another page plays the match');
      else saveUnheldMatch();
      return;
    }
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
    if (!names || names.includes(MATCH_FILE)) mirrorMatch();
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
  if (channel) {
    channel.onmessage = (e) => {
      if (!e.data) return;
      if (Array.isArray(e.data.saved)) takeUp(e.data.saved);
      if (e.data.takeMatch) handOverMatch(true);
      if (e.data.leftMatch && match.answered) match.answered();
    };
  }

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

  // --- the match in progress: one page plays it at a time ---------------------------------
  // Every page shares one stored match (match.txt). The page that plays it holds it: the Web
  // Lock "dravolin-match" (all three engines have Web Locks; without them, an answer on the
  // channel). A page that opens the stored match (at its start) or starts a match of its own
  // first asks the holder to let go ("takeMatch" on the channel) and waits for the lock; the
  // holder stores its last save of the match, leaves the match for the level selection
  // (dv_web_leave_match: the game stores nothing more of it) and lets go; only then does the
  // new page read the match, as it now stands. A holder that does not let go within
  // MATCH_WAIT_MS (a frozen tab) has the lock taken from it, and hands over when it runs
  // again. Whatever the browser supports, a save of match.txt is stored only by the page that
  // holds the match, and only while the stored copy is still the one this page last stored or
  // read (checked in the save's own transaction): a page that lost the match never writes
  // over the other page's moves. A page that plays no stored match stores no cleared match.txt
  // (it would clear the other page's); and the page that let go stores no save of match.txt
  // until it starts a match of its own again. The file's format is the game's, as before.
  const MATCH_FILE = 'match.txt', MATCH_LOCK = 'dravolin-match', MATCH_WAIT_MS = 2000;
  const match = {
    held: false,     // this page plays the stored match
    base: null,      // match.txt as this page last stored or read it (null: none stored)
    letGo: null,     // ends this page's hold of the lock
    taking: null,    // while this page takes the match: resolves with the stored match.txt
    leaving: false,  // the game is leaving a match this page does not play: its saves are dropped
    answered: null,  // (without Web Locks) the holder's answer that it has let go
  };
  const lockOk = () => !!(navigator.locks && typeof navigator.locks.request === 'function');

  // A match.txt that holds a match in progress (not "none").
  function holdsMatch(bytes) {
    const lines = new TextDecoder().decode(bytes).split('\n').filter((l) => l !== '');
    return lines.length > 2 && !(lines.length === 3 && lines[1] === 'none');
  }

  // Resolves with the stored match.txt (or null) once this page holds the match.
  function takeMatch() {
    if (match.held) return Promise.resolve(match.base);
    if (match.taking) return match.taking;
    if (channel) channel.postMessage({ takeMatch: true });
    // (A store that cannot be read holds nothing of this page's: no save then writes over it.)
    const taking = (lockOk() ? lockMatch() : answerOfHolder())
      .then(() => readStored([MATCH_FILE]).catch((e) => {
        console.log('storage: cannot read the stored match: ' + why(e));
        return new Map();
      }))
      .then((found) => {
        match.held = true;
        match.base = found.get(MATCH_FILE) || null;
        console.log('storage: this page plays the match');
        return match.base;
      });
    match.taking = taking;
    const done = () => { if (match.taking === taking) match.taking = null; };
    taking.then(done, done);
    return taking;
  }

  // Resolves once this page has the lock: at once when no page holds it, once the holder lets
  // go, or taken from a holder that does not let go in time.
  function lockMatch() {
    return new Promise((granted) => {
      let timer = null;
      const ask = (options) => {
        let mine = false;
        return navigator.locks.request(MATCH_LOCK, options, () => {
          mine = true;
          clearTimeout(timer);
          granted();
          return new Promise((letGo) => { match.letGo = letGo; });
        }).then(() => {}, (e) => {
          if (!mine) throw e;
          // Taken from this page: the other page has read the match already, so this page's
          // last save (if any was left to store) is not stored after it.
          handOverMatch(false);
        });
      };
      const controller = typeof AbortController === 'function' ? new AbortController() : null;
      if (controller) timer = setTimeout(() => controller.abort(), MATCH_WAIT_MS);
      ask(controller ? { signal: controller.signal } : {}).catch(() => {
        console.log('storage: the page playing the match does not let go of it; this page takes it');
        return ask({ steal: true });
      }).catch((e) => {
        console.log('storage: no lock for the match (' + why(e) + ')');
        granted();
      });
    });
  }
  function answerOfHolder() {
    if (!channel) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => { clearTimeout(timer); match.answered = null; resolve(); };
      const timer = setTimeout(done, MATCH_WAIT_MS / 2);
      match.answered = done;
    });
  }
  function letGoOfMatch() {
    match.held = false;
    if (match.letGo) match.letGo();
    match.letGo = null;
  }

  // The stored copy is this page's own (what it last stored or read).
  function storedIsMine(stored) {
    return stored ? !!match.base && sameBytes(stored, match.base) : !match.base;
  }
  // In a save's transaction: whether this page may store its match.txt over `stored`.
  function mayStoreMatch(stored) {
    if (!match.held) return false;   // let go while the save waited: its last save is stored already
    if (storedIsMine(stored)) return true;
    console.log('storage: match.txt not saved: another page has stored its match since');
    handOverMatch(false);
    return false;
  }
  function matchStored(bytes) {
    match.base = bytes;
    if (!holdsMatch(bytes)) letGoOfMatch();   // the match has ended or was left: no page plays it
  }

  // A save of match.txt from a page that does not hold the match: a match of its own starts
  // (the game saves a match after its first settled turn) and takes the stored match's place
  // once the page that played that one has let go; a clear is this page's alone.
  function saveUnheldMatch() {
    const mine = readMine(MATCH_FILE);
    if (!mine || !holdsMatch(mine)) {
      console.log('storage: match.txt stays in this page: it plays no stored match');
      return;
    }
    takeMatch().then(() => { if (match.held) persist(MATCH_FILE); },
      (e) => console.log('storage: cannot take the match: ' + why(e)));
  }

  // While another page plays the stored match (or none does), this page's copy of match.txt
  // follows the stored one, so that the level selection opens it as it now stands.
  function mirrorMatch() {
    if (match.held || match.taking) return;
    readStored([MATCH_FILE]).then((found) => {
      const stored = found.get(MATCH_FILE);
      if (!stored || match.held || match.taking) return;
      const mine = readMine(MATCH_FILE);
      if (!mine || !sameBytes(mine, stored)) FS.writeFile(pathOf(MATCH_FILE), stored);
    }, (e) => console.log('storage: cannot read the stored match: ' + why(e)));
  }

  // The level selection has opened the stored match (the game calls this as it reads
  // match.txt): this page takes it over. Had the other page moved on meanwhile, what was
  // opened is not the match as it stands: the game leaves it (nothing of it is stored) and
  // the next tap opens the stored one.
  function matchOpened() {
    if (match.held) return;
    const opened = readMine(MATCH_FILE);
    takeMatch().then((now) => {
      if (now && opened && sameBytes(now, opened)) return;
      console.log('storage: the match went on in another page meanwhile; this page leaves what it opened');
      letGoOfMatch();
      leaveGameMatch();
      if (now) FS.writeFile(pathOf(MATCH_FILE), now);
    }, (e) => console.log('storage: cannot take the match: ' + why(e)));
  }

  // Another page takes the match: the game leaves it for the level selection (before the game
  // has started, it will not open it), this page's last save of it is stored (when asked to let
  // go: the other page reads once this page has) unless the stored copy is no longer this
  // page's, and then this page lets go.
  function handOverMatch(storeLast = true) {
    if (!match.held) return;
    const last = storeLast ? readMine(MATCH_FILE) : null;
    match.held = false;
    try { FS.unlink(pathOf(MATCH_FILE)); } catch (e) { /* not in this page's folder */ }
    leaveGameMatch();
    console.log('storage: another page plays the match now; this page has left it');
    const release = match.letGo;   // (this hold's: the page may hold the match again meanwhile)
    match.letGo = null;
    storeLastMatch(last).catch((e) => console.log('storage: cannot save match.txt: ' + why(e))).then(() => {
      if (release) release();
      if (channel) channel.postMessage({ leftMatch: true });
    });
  }
  // The game leaves its match scene for the level selection (dv_web_leave_match); a scene
  // still fading in is left once it is in front. Until then its saves of match.txt are dropped.
  function leaveGameMatch() {
    if (!started || typeof Module._dv_web_leave_match !== 'function') return;
    match.leaving = true;
    const until = Date.now() + 5000;
    const attempt = () => {
      if (match.held) match.leaving = false;   // a match of this page's own since
      if (!match.leaving) return;
      if (Module._dv_web_leave_match() >= 0 || Date.now() > until) match.leaving = false;
      else setTimeout(attempt, 16);
    };
    attempt();
  }
  function storeLastMatch(last) {
    if (!last) return Promise.resolve();
    return openDatabase().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(DB_STORE, 'readwrite');
      const store = tx.objectStore(DB_STORE);
      const request = store.get(pathOf(MATCH_FILE));
      let put = false;
      request.onsuccess = () => {
        const stored = request.result && bytesOf(request.result.contents);
        if (!storedIsMine(stored) || (stored && sameBytes(stored, last))) return;
        store.put({ timestamp: new Date(), mode: FILE_MODE, contents: last }, pathOf(MATCH_FILE));
        put = true;
      };
      tx.oncomplete = () => {
        if (put) {
          match.base = last;
          console.log('storage: saved match.txt');
        }
        resolve();
      };
      tx.onabort = tx.onerror = () => reject(tx.error || new Error('the save was cut short'));
    }));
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
    if (!gate.open) gate.hold('back');
    else if (started && Module._dv_web_back) Module._dv_web_back();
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

  // (The engine hears visibility itself: a hidden tab is its background.) A page hidden or
  // left saves the match in progress at once (the game's save reaches the storage through
  // dvPersist, like every save), before the browser may discard it; a page that shows
  // again reads what other pages stored meanwhile.
  function saveMatch() {
    if (started && typeof Module._dravolin_save_match === 'function') Module._dravolin_save_match();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) saveMatch();
    else takeUp(null);
  });
  window.addEventListener('pagehide', saveMatch);

  // Mobile browsers start audio suspended until a gesture: resume on the first ones.
  function unlockSound() {
    if (Module.dvAudio) Module.dvAudio.start();
    const ctx = Module.dvAudioContext;
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, unlockSound, { capture: true, passive: true });
  }

  // The game's canvas neither scrolls nor zooms the page nor opens menus (the board has its
  // own pan and pinch); the rest of the page may be zoomed.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  canvas.addEventListener('touchmove', stop, { passive: false });
  canvas.addEventListener('gesturestart', stop, { passive: false });
  canvas.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);

  // --- the input gate: a tap before the match's pictures are in waits for them ---------------
  // Until every package is in, the page holds the player's input (taps, keys, the back
  // button) and shows the splash's bar; then it hands the held events to the game in order.
  const gate = {
    open: false,
    held: [],
    replaying: new WeakSet(),
    hold(what) {
      this.held.push(what);
      // Input is waiting: the page is not at rest (the tests and the benchmark wait for rest).
      if (window.Module) Module.dvAtRest = false;
      if (started) {
        showSplash(true);
        progress.expect(later.total);
        progress.add(later.loaded);
      }
    },
    release() {
      this.open = true;
      const held = this.held;
      this.held = [];
      if (started) hideSplash();
      for (const e of held) {
        if (e === 'back') {
          if (Module._dv_web_back) Module._dv_web_back();
          continue;
        }
        this.replaying.add(e);
        e.target.dispatchEvent(e);
      }
      // The loop tells whether it rests again.
      if (held.length && started && Module._dv_web_wake) Module._dv_web_wake();
    },
  };
  const heldTypes = ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mousemove', 'mouseup',
    'wheel', 'keydown', 'keyup'];
  const holdEvent = (e) => {
    if (gate.open || gate.replaying.has(e)) return;
    // A pointer merely passing over the page is no input to keep.
    if (e.type === 'mousemove' && !gate.held.some((h) => h.type === 'mousedown')) return;
    e.stopImmediatePropagation();
    // A held key keeps its default (a key on the page's own message, say), but not on the
    // accessible mirror: there Enter and Space are the game's alone (a11y.js), and the
    // stop above keeps a11y.js from hearing them now. The browser would click the focused
    // mirror button at once, and the replayed key would then act on what that click opened.
    const key = e.type === 'keydown' || e.type === 'keyup';
    const mirrorKey = key && (e.key === 'Enter' || e.key === ' ') && e.target instanceof Element &&
      e.target.closest('#a11y');
    if (e.cancelable && (!key || mirrorKey)) e.preventDefault();
    gate.hold(e);
  };
  for (const type of heldTypes) window.addEventListener(type, holdEvent, { capture: true, passive: false });

  // The manifest (the page as an app: its name, icons, screenshots) is linked once the start is
  // over. Linked from the first byte, it set the browser's install offer up in the middle of
  // the start, and the browser drew that offer's own animation then: on a slow or software GPU
  // every one of those frames held up the page's WebGL calls (the context, the shaders, the
  // pictures' uploads) by tens of milliseconds each.
  function linkManifest() {
    if (document.querySelector('link[rel="manifest"]')) return;
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);
  }

  // --- the service worker (offline; a new build replaces the cached one) -----------------
  // Each build's worker keeps the files of that build under its own content version, and a
  // page runs wholly on one version. A new build's worker installs in the background and
  // waits: the page in use has every file it runs on, and a match in progress is not cut
  // short. The next start of the page hands over to the waiting worker and reloads at once,
  // before anything of the game is lost (a reload alone would keep the old worker).
  // It is registered once the page has every package it uses, so that it finds them all in
  // the HTTP cache, and it is told which picture packages those are.
  function startOfflineCopy() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    let controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // A new build took over: start again on its files. (On the first visit the first
      // worker takes charge of a page that runs on the same files: nothing to do.)
      if (controlled) location.reload();
      controlled = true;
    });
    const build = document.documentElement.dataset.build;   // this page's version (build-web)
    navigator.serviceWorker.register('sw.js').then((registration) => {
      if (registration.waiting && controlled) {
        registration.waiting.postMessage({ type: 'activate' });
        return;
      }
      tellOfflineCopy();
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
  }
  // The picture packages this page loaded, for the worker of its build to keep.
  const picturePacks = new Set();
  function tellOfflineCopy() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.ready.then((registration) => {
      if (registration.active) registration.active.postMessage({ type: 'keep', files: [...picturePacks] });
    }).catch(() => {});
  }

  // --- loading: the program and the packages -----------------------------------------------
  // The first frame waits for the program and the level selection's pictures alone; the
  // match's pictures, the sounds and the text-button font follow while the player looks at
  // the level selection. Every download streams through a counter for the splash's bar; the
  // program compiles while it streams.
  const loading = window.dravolinLoading;
  const first = { total: 0 };
  const later = { total: 0, loaded: 0 };
  // The program's bytes are counted on a copy of its stream: the response itself goes to
  // the streaming compiler as the browser has it (fed off the page's thread).
  function counted(response, name, onBytes) {
    if (!response.ok) throw new Error(name + ' answered ' + response.status);
    if (!response.body || !response.body.getReader) {
      const type = response.headers.get('Content-Type') || 'application/octet-stream';
      return response.arrayBuffer().then((b) => { onBytes(b.byteLength); return new Response(b, { headers: { 'Content-Type': type } }); });
    }
    const reader = response.clone().body.getReader();
    (async () => {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        onBytes(value.byteLength);
      }
    })().catch(() => {});   // the compile reports a cut download
    return response;
  }

  // Pictures: the browser decodes each one (createImageBitmap, PNG or lossless WebP) and its
  // exact pixels are read back through WebGL, unpremultiplied, into the form the engine's page
  // decoder reads (engine/backend/web/WebPictures.cpp): "DVPX", width, height (32-bit
  // little-endian), RGBA rows from the top. index.html's worker does both off the page's thread;
  // without one (no WebGL in workers) the page does it here.
  const isPicture = (name) => /\.png$/.test(name);
  const decoder = window.dravolinPictures;
  const workerDecodes = decoder ? decoder.ready : Promise.resolve(false);
  // The worker decodes a picture from its bytes (a copy, handed over).
  const decodeInWorker = (bytes) => new Promise((resolve, reject) => {
    const id = decoder.next++;
    decoder.jobs[id] = { resolve, reject };
    const copy = bytes.slice().buffer;
    decoder.worker.postMessage({ id, bytes: copy }, [copy]);
  });
  const decodeBitmap = (bytes) => createImageBitmap(new Blob([bytes]),
    { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  function readPicture(bitmap) {
    const w = bitmap.width, h = bitmap.height;
    const out = new Uint8Array(12 + w * h * 4);
    out.set([0x44, 0x56, 0x50, 0x58]);
    new DataView(out.buffer).setUint32(4, w, true);
    new DataView(out.buffer).setUint32(8, h, true);
    const pixels = new Uint8Array(out.buffer, 12);
    const gl = pageGl();
    if (gl && !gl.isContextLost()) {
      // (No state is read back: each query waits for the GPU. The engine binds its own
      // texture before every use and keeps WebGL's default unpacking, restored below.)
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      const framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(framebuffer);
      gl.deleteTexture(texture);
      gl.bindTexture(gl.TEXTURE_2D, null);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
    } else {
      // No WebGL to read through (the engine will say so): a 2D canvas, near enough.
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      pixels.set(ctx.getImageData(0, 0, w, h).data);
    }
    bitmap.close();
    return out;
  }

  // A package: fetched, cut into its files by the index, its pictures decoded; resolves
  // with [name, bytes] pairs once all are ready. Each picture goes to be decoded as soon as its
  // bytes are in (and the worker is ready), while the rest of the package still downloads.
  function fetchPack(name, onBytes) {
    const index = loading.packs[name];
    const whole = new Uint8Array(index.bytes);
    let received = 0, next = 0;
    const decoded = [];
    const startReady = () => {
      for (; next < index.files.length && index.files[next][1] + index.files[next][2] <= received; ++next) {
        const [file, offset, size] = index.files[next];
        const bytes = whole.subarray(offset, offset + size);
        decoded.push(!isPicture(file) ? Promise.resolve(bytes)
          : workerDecodes.then((inWorker) => (inWorker
            ? decodeInWorker(bytes).catch((e) => {   // (the worker could not: the page decodes it)
              console.log('page: the pictures\' worker cannot decode ' + file + ': ' + e.message);
              return decodeBitmap(bytes);
            })
            : decodeBitmap(bytes))));
      }
    };
    const take = (chunk) => {
      if (received + chunk.byteLength > whole.byteLength) throw new Error(name + '.pack is longer than its index says');
      whole.set(chunk, received);
      received += chunk.byteLength;
      onBytes(chunk.byteLength);
      startReady();
    };
    return fetch(name + '.pack', { credentials: 'same-origin' }).then(async (response) => {
      if (!response.ok) throw new Error(name + '.pack answered ' + response.status);
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          take(value);
        }
      } else {
        take(new Uint8Array(await response.arrayBuffer()));
      }
      if (received !== index.bytes) throw new Error(name + '.pack is ' + received + ' bytes, not ' + index.bytes);
      const files = [];
      for (let i = 0; i < index.files.length; ++i) {
        const item = await decoded[i];
        files.push([index.files[i][0], item instanceof Uint8Array ? item : readPicture(item)]);
      }
      if (/^(levels|match)-/.test(name)) picturePacks.add(name + '.pack');
      return files;
    });
  }
  // (The file system keeps the arrays themselves: no copy of the decoded megabytes.) A picture
  // that was there already (the level selection's package has a part of the font page, the
  // match's all of it) is read again by the texture the game made of it, once every package of
  // the batch is in.
  function install(...sets) {
    const replaced = new Set();
    for (const files of sets) {
      for (const [name, bytes] of files) {
        const path = '/assets/' + name;
        if (isPicture(name) && FS.analyzePath(path).exists) replaced.add(name);
        FS.writeFile(path, bytes, { canOwn: true });
      }
    }
    if (!started || !Module._dv_web_picture_replaced) return;
    for (const name of replaced) Module.ccall('dv_web_picture_replaced', null, ['string'], [name]);
  }
  // Packages the page already has (or is fetching), by name.
  const packs = new Map();
  function pack(name, onBytes) {
    if (!packs.has(name)) packs.set(name, fetchPack(name, onBytes));
    return packs.get(name);
  }
  // The pictures of another scale, for a ratio that changed: the engine draws the new
  // scale's pictures from its next scene on.
  function loadScale(scale) {
    pictureScale = scale;
    Promise.all(['levels-', 'match-'].map((p) => pack(p + scale + 'x', () => {})))
      .then((sets) => { install(...sets); tellOfflineCopy(); })
      .catch((e) => console.log('page: cannot load the pictures at scale ' + scale + ': ' + e.message));
  }

  pictureScale = window.dravolinLayout().scale;   // as index.html preloaded
  const levelPack = 'levels-' + pictureScale + 'x';
  first.total = loading.wasmBytes + loading.packs[levelPack].bytes;
  progress.expect(first.total);
  const onFirst = (n) => progress.add(n);
  // (From the splash's first paint on: index.html's dravolinPainted.)
  const painted = window.dravolinPainted || Promise.resolve();
  const wasm = painted.then(() => fetch('dravolin.wasm', { credentials: 'same-origin' }))
    .then((r) => counted(r, 'dravolin.wasm', onFirst));
  const levels = painted.then(() => pack(levelPack, onFirst));
  const compiled = wasm.then((response) => (WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(response)
    : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes))));
  compiled.catch(() => {});   // (told when the loader asks for it)
  // After the first frame: the rest, one after another (the first frame's downloads keep
  // the whole line until then).
  // The sound files are not there until then: the engine's audio says so
  // (Module.dvAudioFiles), and the engine looks for each effect again when it is played.
  const laterNames = ['match-' + pictureScale + 'x', 'common', 'sounds'];
  for (const n of laterNames) later.total += loading.packs[n].bytes;
  const onLater = (n) => { later.loaded += n; if (!splash.classList.contains('gone')) progress.add(n); };
  let firstFrameSeen, restInstalled = false;   // (the rest installed before the start: a stored match)
  const firstFrameDrawn = new Promise((resolve) => { firstFrameSeen = resolve; });
  const laterFiles = firstFrameDrawn.then(async () => {
    const sets = [];
    for (const n of laterNames) sets.push(await pack(n, onLater));
    return sets;
  });
  // A download that failed or was cut: the detail on the console, the message in plain words.
  function failed(what, e) {
    console.log('page: ' + what + ': ' + (e && e.message ? e.message : e));
    showMessage('download');
  }

  // --- Emscripten's Module ----------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    // Every line of the game (debug log, sound, host) reaches the console as it is.
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    // The program compiles while it streams in, from its first bytes on (the loader script
    // comes later); here it is only instantiated, once the page's WebGL context is made.
    instantiateWasm: (imports, receive) => {
      Promise.all([compiled, contextMade]).then(([module]) => WebAssembly.instantiate(module, imports).then((instance) => {
        mark('dravolin-compiled');
        receive(instance, module);
      })).catch((e) => failed('cannot start dravolin.wasm', e));
      return {};
    },
    preRun: [function () {
      mark('dravolin-prerun');
      // A stored match in progress opens at once, without the level selection: the game then
      // starts only once the match's pictures and font are in too (the rest, below).
      // (After the level selection's package: the match's whole font page replaces its part.
      // Installed once: the first frame's then finds them in.)
      const waitForTheRest = () => {
        addRunDependency('dravolin-match-pictures');
        first.total += later.total;
        progress.expect(first.total);
        Promise.all([levels, ...laterNames.map((n) => pack(n, onFirst))]).then(([, ...sets]) => {
          install(...sets);
          restInstalled = true;
          setTimeout(() => removeRunDependency('dravolin-match-pictures'), 0);
        }).catch((e) => failed('cannot load the game\'s packages', e));
      };
      FS.mkdir('/assets');
      addRunDependency('dravolin-levels');
      levels.then((files) => {
        install(files);
        mark('dravolin-levels');
        // The engine starts in a task of its own.
        setTimeout(() => removeRunDependency('dravolin-levels'), 0);
      }).catch((e) => failed('cannot load ' + levelPack + '.pack', e));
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
        if (done) return undefined;
        for (const [name, bytes] of found) if (name !== MATCH_FILE) FS.writeFile(pathOf(name), bytes);
        if (!found.has(MATCH_FILE) || !holdsMatch(found.get(MATCH_FILE))) {
          if (found.has(MATCH_FILE)) FS.writeFile(pathOf(MATCH_FILE), found.get(MATCH_FILE));
          return undefined;
        }
        // The stored match is taken from the page playing it, and opened as it now stands (its
        // pictures come meanwhile).
        waitForTheRest();
        return takeMatch().then((now) => {
          if (done || !now || !holdsMatch(now)) {   // (ended meanwhile; or the game started without it)
            if (!done && now) FS.writeFile(pathOf(MATCH_FILE), now);
            letGoOfMatch();
            return;
          }
          FS.writeFile(pathOf(MATCH_FILE), now);
        }, (e) => console.log('storage: cannot take the match: ' + why(e)));
      }, (e) => {
        console.log('storage: cannot read saved progress: ' + why(e));
        storageFailed();
      }).then(() => { clearTimeout(late); finish(); });
    }],
    onRuntimeInitialized: () => { started = true; layout(); },
    // The detail goes to the console only (Emscripten's own line says it too).
    onAbort: (what) => {
      console.log('page: the program stopped' + (what ? ': ' + what : ' (abort)'));
      showMessage(started ? 'stopped' : /wasm|fetch|compile|download|network|failed/i.test(String(what)) ? 'download' : 'stopped');
    },
    // The engine's first drawn frame: the canvas shows, the splash goes, the rest loads; what
    // other pages stored while this one started is taken up at once.
    dvFirstFrame: () => {
      canvas.classList.add('drawn');
      requestAnimationFrame(() => hideSplash());
      firstFrameSeen();
      takeUp(null);
    },
    dvQuit: leave,
    dvFailed: (kind) => showMessage(kind),
    // The sound files come after the first frame: the engine's audio decodes its effects once
    // every package is in (Module.dvAudioFiles, below).
    dvAudioFiles: null,
    dvPersist: persist,
    dvMatchOpened: matchOpened,
    dvSharePicture: sharePicture,
    dvOpenPage: openPage,
  };
  Module.dvAudioFiles = laterFiles.then((sets) => {
    if (!restInstalled) install(...sets);
    mark('dravolin-all-loaded');
    gate.release();
    // The game's notice needs the dialog's pictures and font, which have just come.
    firstFrame = true;
    tellStorageFailure();
    startOfflineCopy();
    linkManifest();
  });
  Module.dvAudioFiles.catch((e) => failed('cannot load the game\'s packages', e));
  if (history.state === null || !history.state.dravolinBack) armBack();

  // The program runs after a11y.js (deferred after this script), which it calls, and loads
  // from the splash's first paint on.
  const loadProgram = () => {
    const script = document.createElement('script');
    script.src = 'dravolin.js';
    script.onerror = () => failed('cannot load dravolin.js', 'the download failed');
    document.body.appendChild(script);
  };
  const parsed = document.readyState === 'loading' || document.readyState === 'interactive'
    ? new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }))
    : Promise.resolve();
  Promise.all([parsed, painted]).then(loadProgram);
})();
