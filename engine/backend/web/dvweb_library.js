// dvweb_library.js: the JavaScript half of the browser backend, linked into the page with
// emcc's --js-library (web/page.cmake). Each entry is a C function that engine/backend/web
// declares in WebPage.h; the C++ side calls them, they reach the page through Module:
//
// - Module.dvAudio, Module.dvAudioContext: the sound effects (Web Audio); the page resumes the
//   context on the first gesture and may bring the sound files late (Module.dvAudioFiles).
// - Module.dvAtRest, Module.dvFramesPresented, Module.dvFrameIntervals, Module.dvFrameWork,
//   Module.dvLastPresent: the loop as the page and its benchmark see it.
// - Module.dvGraphicsLost, Module.dvQuit, Module.dvFirstFrame: what app.js hears of the game.
// - Module.dvA11y: the page's accessible mirror (web/shell/a11y.js).
// - Module.dvText: the fonts and the 2D canvas that draw TrueType text.
//
// Pointers arrive as byte offsets into the wasm heap (HEAPU8, HEAP32, HEAPF64) and strings
// as pointers to UTF-8 (UTF8ToString).
mergeInto(LibraryManager.library, {
    // --- sound ------------------------------------------------------------------------------
    // Web Audio: one AudioContext (Module.dvAudioContext, which the page resumes on the first
    // gesture), decoded buffers by path, a gain and a stereo panner per playing sound. Making
    // the context costs a browser 100 ms and more (a task that holds the page), and a phone's
    // browser lets it play only after a gesture anyway, so it is made at the first gesture or
    // the first sound (Module.dvAudio.start); the effects preloaded before then are decoded
    // once it exists.
    dvweb_audio_open__deps: ['$FS'],
    dvweb_audio_open: function() {
        var a = {ctx: null, started: false, buffers: {}, pending: {}, queued: [], playing: {}, next: 1};
        // The page may bring the sound files after the first frame (Module.dvAudioFiles, a
        // promise): until then preloads wait in the queue and plays wait for the files.
        a.filesIn = !Module.dvAudioFiles;
        a.flush = function() {
            var queued = a.queued;
            a.queued = [];
            queued.forEach(function(path) {
                a.preload(path);
            });
        };
        if (Module.dvAudioFiles) {
            Module.dvAudioFiles.then(
                function() {
                    a.filesIn = true;
                    if (a.started) a.flush();
                },
                function() {});
        }
        a.start = function() {
            if (a.started) return;
            a.started = true;
            var Ctx = window.AudioContext || window.webkitAudioContext;
            try {
                if (Ctx) a.ctx = new Ctx();
            } catch (e) {
                console.log('sound: no audio context: ' + e);
            }
            Module.dvAudioContext = a.ctx;
            if (a.filesIn) a.flush();
        };
        // Decodes a file of the assets package once; false when it cannot be read.
        a.preload = function(path) {
            if (!a.started || !a.filesIn) {
                if (a.filesIn) {
                    try {
                        FS.stat(path);
                    } catch (e) {
                        console.log('AudioEngine: cannot read "' + path + '"');
                        return false;
                    }
                }
                if (a.queued.indexOf(path) < 0) a.queued.push(path);
                return true;
            }
            var ctx = a.ctx;
            if (!ctx) return false;
            if (a.buffers[path] || a.pending[path]) return true;
            var bytes;
            try {
                bytes = FS.readFile(path);
            } catch (e) {
                console.log('AudioEngine: cannot read "' + path + '"');
                return false;
            }
            a.pending[path] = [];
            var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            ctx.decodeAudioData(
                copy,
                function(buffer) {
                    a.buffers[path] = buffer;
                    var waiting = a.pending[path] || [];
                    delete a.pending[path];
                    waiting.forEach(function(start) {
                        start(buffer);
                    });
                },
                function() {
                    delete a.pending[path];
                    console.log('AudioEngine: cannot decode "' + path + '"');
                });
            return true;
        };
        // Starts a sound now, or as soon as it is decoded; its id, or -1.
        a.play = function(path, loop, volume, pan, pitch) {
            a.start();
            if (!a.filesIn) {
                Module.dvAudioFiles.then(
                    function() {
                        a.play(path, loop, volume, pan, pitch);
                    },
                    function() {});
                return a.next++;
            }
            var ctx = a.ctx;
            if (!ctx) return -1;
            var id = a.next++;
            var start = function(buffer) {
                var source = ctx.createBufferSource();
                source.buffer = buffer;
                source.loop = !!loop;
                source.playbackRate.value = pitch > 0 ? pitch : 1;
                var gain = ctx.createGain();
                gain.gain.value = Math.max(0, Math.min(1, volume));
                var last = gain;
                if (ctx.createStereoPanner) {
                    var panner = ctx.createStereoPanner();
                    panner.pan.value = Math.max(-1, Math.min(1, pan));
                    gain.connect(panner);
                    last = panner;
                }
                source.connect(gain);
                last.connect(ctx.destination);
                a.playing[id] = source;
                source.onended = function() {
                    delete a.playing[id];
                };
                source.start();
            };
            if (a.buffers[path]) {
                start(a.buffers[path]);
                return id;
            }
            if (!a.preload(path)) return -1;
            if (a.pending[path]) a.pending[path].push(start);
            return id;
        };
        a.stopAll = function() {
            Object.keys(a.playing).forEach(function(id) {
                try {
                    a.playing[id].stop();
                } catch (e) {
                }
            });
            a.playing = {};
        };
        a.freeAll = function() {
            a.stopAll();
            a.buffers = {};
            a.pending = {};
            a.queued = [];
        };
        Module.dvAudio = a;
    },
    dvweb_audio_preload: function(path) {
        return Module.dvAudio.preload(UTF8ToString(path)) ? 1 : 0;
    },
    dvweb_audio_play: function(path, loop, volume, pan, pitch) {
        return Module.dvAudio.play(UTF8ToString(path), loop, volume, pan, pitch);
    },
    dvweb_audio_stop_all: function() {
        Module.dvAudio.stopAll();
    },
    // The page brings the sound files after its first frame: until then they are not there yet.
    dvweb_audio_files_pending: function() {
        return Module.dvAudio.filesIn ? 0 : 1;
    },
    dvweb_audio_free_all: function() {
        Module.dvAudio.freeAll();
    },

    // --- the canvas and the loop ------------------------------------------------------------
    // The canvas's CSS size (what input coordinates are in) and where it sits in the viewport:
    // out[0..3] = left, top, width, height.
    dvweb_canvas_rect: function(out) {
        var r = Module.canvas.getBoundingClientRect();
        HEAPF64[out >> 3] = r.left;
        HEAPF64[(out >> 3) + 1] = r.top;
        HEAPF64[(out >> 3) + 2] = r.width;
        HEAPF64[(out >> 3) + 3] = r.height;
    },
    // The page's view of the loop: at rest (no frames run) or not, and frames presented.
    dvweb_set_rest: function(atRest) {
        Module.dvAtRest = !!atRest;
    },
    // The game time stepped so far (Runtime::playedSeconds): the tests wait on it, not on the
    // wall clock, so that a slow machine's long frames do not cut an animation short.
    dvweb_played: function(seconds) {
        Module.dvPlayedSeconds = seconds;
    },
    // Also the intervals between frames drawn one after another (none across a rest), the
    // last 2000 of them, for the benchmark.
    dvweb_presented: function(count, afterRest) {
        var now = performance.now();
        Module.dvFramesPresented = count;
        if (!Module.dvFrameIntervals) Module.dvFrameIntervals = [];
        if (!afterRest && Module.dvLastPresent) {
            Module.dvFrameIntervals.push(now - Module.dvLastPresent);
            if (Module.dvFrameIntervals.length > 2000) Module.dvFrameIntervals.shift();
        }
        Module.dvLastPresent = now;
    },
    // And the main thread's time inside each drawn frame (the engine's step and its GL calls;
    // the GPU side draws after), the last 2000.
    dvweb_frame_work: function(ms) {
        if (!Module.dvFrameWork) Module.dvFrameWork = [];
        Module.dvFrameWork.push(ms);
        if (Module.dvFrameWork.length > 2000) Module.dvFrameWork.shift();
    },
    dvweb_set_graphics_lost: function(lost) {
        Module.dvGraphicsLost = !!lost;
    },
    // The game has ended (it asked to quit): the page leaves (app.js's Module.dvQuit).
    dvweb_quit: function() {
        console.log('page: the game has ended');
        if (typeof Module.dvQuit === 'function') Module.dvQuit();
    },
    dvweb_mark_first_frame: function() {
        if (window.performance && performance.mark) performance.mark('dravolin-first-frame');
        console.log('page: first frame');
        if (typeof Module.dvFirstFrame === 'function') Module.dvFirstFrame();
    },

    // --- the accessible mirror --------------------------------------------------------------
    // The engine's tree as JSON (WebAccessibleMirror.h) and its announcements.
    dvweb_a11y_update: function(json) {
        if (Module.dvA11y && Module.dvA11y.update) Module.dvA11y.update(JSON.parse(UTF8ToString(json)));
    },
    dvweb_a11y_announce: function(text) {
        if (Module.dvA11y && Module.dvA11y.announce) Module.dvA11y.announce(UTF8ToString(text));
    },

    // --- TrueType text ----------------------------------------------------------------------
    // Makes a FontFace of the bytes; its id (> 0), or 0 when the browser cannot read the font.
    dvweb_ttf_open: function(bytes, size) {
        var t = Module.dvText || (Module.dvText = {next: 1, faces: {}, canvas: null});
        var id = t.next++;
        var family = 'dravolin-ttf-' + id;
        try {
            var face = new FontFace(family, HEAPU8.slice(bytes, bytes + size).buffer);
            if (face.status === 'error') return 0;
            document.fonts.add(face);
            face.load().catch(function() {
                console.log('Label: the browser cannot use the font ' + family);
            });
            t.faces[id] = {family: family, ratio: 0};
        } catch (e) {
            return 0;
        }
        return id;
    },
    // Lays out one line at a pixel size: out[0..2] = width, height, baseline (pixels).
    dvweb_ttf_measure: function(id, text, pixelSize, out) {
        var t = Module.dvText;
        var face = t.faces[id];
        if (!t.canvas) t.canvas = document.createElement('canvas');
        var ctx = t.canvas.getContext('2d', {willReadFrequently: true});
        if (!face.ratio) {
            // The line's height per pixel of font size, from the font's own line metrics.
            ctx.font = '100px "' + face.family + '"';
            var m = ctx.measureText('Hg');
            var h = (m.fontBoundingBoxAscent || 80) + (m.fontBoundingBoxDescent || 20);
            face.ascentShare = (m.fontBoundingBoxAscent || 80) / h;
            face.ratio = h / 100;
        }
        var size = pixelSize / face.ratio;
        ctx.font = size + 'px "' + face.family + '"';
        var s = UTF8ToString(text);
        var ascent = Math.round(pixelSize * face.ascentShare);
        var descent = Math.round(pixelSize) - ascent;
        var width = Math.min(4096, Math.ceil(ctx.measureText(s).width)) + 2;
        t.line = {text: s, font: ctx.font, width: width, height: ascent + descent + 2, baseline: ascent + 1};
        HEAP32[out >> 2] = t.line.width;
        HEAP32[(out >> 2) + 1] = t.line.height;
        HEAP32[(out >> 2) + 2] = t.line.baseline;
    },
    // Draws the measured line's coverage into alpha (width x height bytes, top row first).
    dvweb_ttf_draw: function(alpha) {
        var t = Module.dvText;
        var l = t.line;
        t.canvas.width = l.width;
        t.canvas.height = l.height;
        var ctx = t.canvas.getContext('2d', {willReadFrequently: true});
        ctx.clearRect(0, 0, l.width, l.height);
        ctx.font = l.font;
        ctx.fillStyle = '#fff';
        ctx.textBaseline = 'alphabetic';
        ctx.fillText(l.text, 1, l.baseline);
        var px = ctx.getImageData(0, 0, l.width, l.height).data;
        for (var i = 0, n = l.width * l.height; i < n; ++i) HEAPU8[alpha + i] = px[i * 4 + 3];
    },
});
