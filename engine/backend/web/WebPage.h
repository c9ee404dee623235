// WebPage.h: the page's side of the browser backend, the functions of dvweb_library.js (linked
// with emcc --js-library, web/page.cmake). They are JavaScript: each reaches the page through
// Module (the names are in the library's opening comment), none fails, and each takes its
// strings as UTF-8 and its out-arrays as pointers into the wasm heap.
//
//   dvweb_audio_open();                       // Module.dvAudio, once, before the first sound
//   int id = dvweb_audio_play("/assets/x.mp3", 0, 1.0f, 0.0f, 1.0f);
#pragma once

extern "C" {

// --- sound (Web Audio, WebAudio.h) -----------------------------------------------------------
// Makes Module.dvAudio; the AudioContext itself waits for the first gesture or sound.
void dvweb_audio_open();
// Decodes a file of the assets package once (or queues it until the context and the sound
// files are in); 0 when the file cannot be read.
int dvweb_audio_preload(const char* path);
// Starts a sound now or once decoded: its id, or -1.
int dvweb_audio_play(const char* path, int loop, float volume, float pan, float pitch);
void dvweb_audio_stop_all();
int dvweb_audio_files_pending();  // 1 until the page's sound files are in (Module.dvAudioFiles)
void dvweb_audio_free_all();      // also forgets the decoded buffers and the queue

// --- the canvas and the loop (WebWindow.cpp) ---------------------------------------------------
// The canvas's rectangle in the viewport, CSS pixels: out[0..3] = left, top, width, height.
void dvweb_canvas_rect(double* out);
void dvweb_set_rest(int atRest);                 // Module.dvAtRest
void dvweb_played(double seconds);               // Module.dvPlayedSeconds: the game time stepped
void dvweb_presented(int count, int afterRest);  // frames presented, and the intervals between them
void dvweb_frame_work(double ms);                // the main thread's time in a drawn frame
void dvweb_set_graphics_lost(int lost);          // Module.dvGraphicsLost
void dvweb_quit();                               // the game has ended: Module.dvQuit
void dvweb_mark_first_frame();                   // performance mark, log line, Module.dvFirstFrame

// --- the accessible mirror (WebAccessibleMirror.h) ------------------------------------------
void dvweb_a11y_update(const char* json);  // Module.dvA11y.update(the parsed tree)
void dvweb_a11y_announce(const char* text);

// --- TrueType text (WebTrueType.cpp) ---------------------------------------------------------
// A FontFace of the font file's bytes: its id (> 0), or 0 when the browser cannot read it.
int dvweb_ttf_open(const unsigned char* bytes, int size);
// Lays out one line of UTF-8 text: out[0..2] = width, height, baseline (pixels).
void dvweb_ttf_measure(int id, const char* text, double pixelSize, int* out);
// Draws the line last measured into alpha: width x height coverage bytes, top row first.
void dvweb_ttf_draw(unsigned char* alpha);
}
