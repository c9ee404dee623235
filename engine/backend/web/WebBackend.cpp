// WebBackend.cpp: the browser backend — WebGL drawing of the engine's triangles, touch,
// mouse, wheel and keys from the page (html5.h), Web Audio sound effects, and a frame loop
// driven by the browser's animation frames.
//
// - The canvas is the drawable: its pixel size (CSS size x devicePixelRatio, set by the
//   page) is outputSizePx(), its CSS size windowSize(). The core fits the frame into it
//   (setFrameRect) and draws straight into WebGL's default framebuffer with that rectangle
//   as the viewport; present() has nothing to copy (the browser shows what a frame drew
//   once the callback returns).
// - The loop: emscripten_set_main_loop on requestAnimationFrame. After a frame in which the
//   Runtime wants no further frame, the loop pauses: a page at rest runs and presents no
//   frames. Input, a resize, a return to the foreground or a hook resumes it.
// - A resize or a new devicePixelRatio (the page calls dv_web_resized) refits the frame:
//   the design size stays (the scenes are laid out for it), letterboxed at the new pixels.
// - Touch events are taken (preventDefault) so the browser emulates no mouse events from
//   them and scrolls nothing; the mouse is touch 0, fingers 1, 2, ...
// - Escape and Backspace are the back key; the page's history entry gives the browser's
//   back button the same key (dv_web_back). Enter, Space, Tab, Shift+Tab and the arrows go
//   to the engine as its own keys; Enter and Space keep their default (a button of the
//   page's own; the mirror keeps its own elements from clicking, a11y.js).
// - The game's quit (Runtime::quitRequested) stops the loop and hands the page to app.js
//   (Module.dvQuit), which leaves it.
// - Accessibility: the engine's accessible tree goes to the page's mirror
//   (Module.dvA11y.update, as JSON) with its announcements (Module.dvA11y.announce); the
//   mirror hands focus and presses back (dv_web_a11y_focus, dv_web_a11y_press).
// - A hidden tab is the background, a visible one the foreground.
// - A lost WebGL context (phones drop those of background tabs) is kept restorable
//   (preventDefault); the loop waits and input is dropped meanwhile. Once the browser
//   restores it, the renderer starts again and the Runtime makes every texture anew
//   (rendererRestarted: pictures decoded again from their files), and the scene is drawn
//   as it stands: the game's state never depended on the context. Module.dvGraphicsLost
//   tells the page (app.js) while it is gone.
// - Sounds: the effect files are decoded once by Web Audio; each play line is also logged
//   as "sound FILE", as headless runs write it.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "dv/Accessibility.h"
#include "dv/Backend.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Runtime.h"

// --- JavaScript side ------------------------------------------------------------------------
// Web Audio: one AudioContext (Module.dvAudioContext, which the page resumes on the first
// gesture), decoded buffers by path, a gain and a stereo panner per playing sound. Making
// the context costs a browser 100 ms and more (a task that holds the page), and a phone's
// browser lets it play only after a gesture anyway, so it is made at the first gesture or the
// first sound (Module.dvAudio.start); the effects preloaded before then are decoded once it
// exists.
// clang-format off
EM_JS(void, dvweb_audio_open, (), {
    var a = {ctx : null, started : false, buffers : {}, pending : {}, queued : [], playing : {}, next : 1};
    // The page may bring the sound files after the first frame (Module.dvAudioFiles, a
    // promise): until then preloads wait in the queue and plays wait for the files.
    a.filesIn = !Module.dvAudioFiles;
    a.flush = function() {
        var queued = a.queued;
        a.queued = [];
        queued.forEach(function(path) { a.preload(path); });
    };
    if (Module.dvAudioFiles) {
        Module.dvAudioFiles.then(function() {
            a.filesIn = true;
            if (a.started) a.flush();
        }, function() {});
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
        ctx.decodeAudioData(copy, function(buffer) {
            a.buffers[path] = buffer;
            var waiting = a.pending[path] || [];
            delete a.pending[path];
            waiting.forEach(function(start) { start(buffer); });
        }, function() {
            delete a.pending[path];
            console.log('AudioEngine: cannot decode "' + path + '"');
        });
        return true;
    };
    // Starts a sound now, or as soon as it is decoded; its id, or -1.
    a.play = function(path, loop, volume, pan, pitch) {
        a.start();
        if (!a.filesIn) {
            Module.dvAudioFiles.then(function() { a.play(path, loop, volume, pan, pitch); }, function() {});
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
            source.onended = function() { delete a.playing[id]; };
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
});
EM_JS(int, dvweb_audio_preload, (const char* path), { return Module.dvAudio.preload(UTF8ToString(path)) ? 1 : 0; });
EM_JS(int, dvweb_audio_play, (const char* path, int loop, float volume, float pan, float pitch), {
    return Module.dvAudio.play(UTF8ToString(path), loop, volume, pan, pitch);
});
EM_JS(void, dvweb_audio_stop_all, (), { Module.dvAudio.stopAll(); });
EM_JS(void, dvweb_audio_free_all, (), { Module.dvAudio.freeAll(); });
// The canvas's CSS size (what input coordinates are in) and where it sits in the viewport.
EM_JS(void, dvweb_canvas_rect, (double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});
// The page's view of the loop: at rest (no frames run) or not, and frames presented.
EM_JS(void, dvweb_set_rest, (int atRest), { Module.dvAtRest = !!atRest; });
// Also the intervals between frames drawn one after another (none across a rest), the
// last 2000 of them, for the benchmark.
EM_JS(void, dvweb_presented, (int count, int afterRest), {
    var now = performance.now();
    Module.dvFramesPresented = count;
    if (!Module.dvFrameIntervals) Module.dvFrameIntervals = [];
    if (!afterRest && Module.dvLastPresent) {
        Module.dvFrameIntervals.push(now - Module.dvLastPresent);
        if (Module.dvFrameIntervals.length > 2000) Module.dvFrameIntervals.shift();
    }
    Module.dvLastPresent = now;
});
// And the main thread's time inside each drawn frame (the engine's step and its GL calls;
// the GPU side draws after), the last 2000.
EM_JS(void, dvweb_frame_work, (double ms), {
    if (!Module.dvFrameWork) Module.dvFrameWork = [];
    Module.dvFrameWork.push(ms);
    if (Module.dvFrameWork.length > 2000) Module.dvFrameWork.shift();
});
EM_JS(void, dvweb_set_graphics_lost, (int lost), { Module.dvGraphicsLost = !!lost; });
// The game has ended (it asked to quit): the page leaves (app.js's Module.dvQuit).
EM_JS(void, dvweb_quit, (), {
    console.log('page: the game has ended');
    if (typeof Module.dvQuit === 'function') Module.dvQuit();
});
EM_JS(void, dvweb_mark_first_frame, (), {
    if (window.performance && performance.mark) performance.mark('dravolin-first-frame');
    console.log('page: first frame');
    if (typeof Module.dvFirstFrame === 'function') Module.dvFirstFrame();
});
// clang-format on

namespace dv {
namespace {

constexpr const char* kCanvas = "#game";

// --- WebGL drawing --------------------------------------------------------------------------
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec2 u_size;
uniform float u_flip;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    vec2 clip = a_pos / u_size * 2.0 - 1.0;
    gl_Position = vec4(clip.x, clip.y * u_flip, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec4 v_color;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_color; }
)";

// Each status query waits for the GPU side, so a shader's is asked only when the program
// did not link.
GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}
void logCompileProblem(GLuint shader, const char* which) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
    log("render: the %s shader does not compile: %s", which, info);
}

class WebGlRenderBackend final : public RenderBackend {
public:
    bool start(int frameW, int frameH) {
        frameW_ = frameW;
        frameH_ = frameH;
        GLint maxTexture = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        maxTexture_ = maxTexture;
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) {
            log("render: cannot create the shaders");
            return false;
        }
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glBindAttribLocation(program_, 0, "a_pos");
        glBindAttribLocation(program_, 1, "a_color");
        glBindAttribLocation(program_, 2, "a_uv");
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            logCompileProblem(vs, "vertex");
            logCompileProblem(fs, "fragment");
            log("render: the shader program does not link");
        }
        glDeleteShader(vs);
        glDeleteShader(fs);
        if (!ok) return false;
        glUseProgram(program_);
        sizeLoc_ = glGetUniformLocation(program_, "u_size");
        flipLoc_ = glGetUniformLocation(program_, "u_flip");
        glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        static_assert(sizeof(Vertex) == 20, "vertex layout: 2 floats, 4 bytes, 2 floats");
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = makeTexture(1, 1, white, false).texture;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        setTarget(0);
        return true;
    }

    // After a lost context: every GL object is gone; start again on the restored context
    // (the frame's place in the canvas is kept).
    bool restart() {
        textures_.clear();
        program_ = vbo_ = ibo_ = white_ = 0;
        sizeLoc_ = flipLoc_ = -1;
        target_ = 0;
        return start(frameW_, frameH_);
    }

    // The canvas's pixel size and where the frame lies in it (top-left origin, pixels).
    void setFrameRect(int canvasW, int canvasH, const FrameRect& r) {
        canvasW_ = std::max(1, canvasW);
        canvasH_ = std::max(1, canvasH);
        frameW_ = std::max(1, r.width);
        frameH_ = std::max(1, r.height);
        boxW_ = frameW_;
        boxH_ = frameH_;
        boxX_ = r.x;
        boxY_ = canvasH_ - r.y - r.height;  // GL's rows count from the bottom
        if (target_ == 0) applyTarget();
    }
    bool letterboxed() const { return boxW_ != canvasW_ || boxH_ != canvasH_; }
    int maxTextureSize() const override { return maxTexture_; }

    TextureHandle createTexture(int w, int h, const uint8_t* rgba, bool target) override {
        Tex t = makeTexture(w, h, rgba, target);
        if (!t.texture) return 0;
        TextureHandle id = next_++;
        textures_[id] = t;
        return id;
    }
    void destroyTexture(TextureHandle h) override {
        auto it = textures_.find(h);
        if (it == textures_.end()) return;
        if (target_ == h) setTarget(0);
        if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteTextures(1, &it->second.texture);
        textures_.erase(it);
    }
    void setTextureNearest(TextureHandle h, bool nearest) override {
        auto it = textures_.find(h);
        if (it == textures_.end()) return;
        glBindTexture(GL_TEXTURE_2D, it->second.texture);
        const GLint f = nearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    }
    void setTarget(TextureHandle h) override {
        auto it = h ? textures_.find(h) : textures_.end();
        target_ = (it != textures_.end() && it->second.fbo) ? h : 0;
        applyTarget();
    }
    void clear(Color4B c) override {
        if (target_ == 0 && letterboxed()) {
            // The bars beside a letterboxed frame are black; the frame gets its colour.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(boxX_, boxY_, boxW_, boxH_);
        }
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void drawTriangles(const Vertex* v, int nv, const int* idx, int ni, TextureHandle tex, BlendMode blend) override {
        if (nv <= 0 || ni <= 0) return;
        GLuint texture = white_;
        if (tex) {
            auto it = textures_.find(tex);
            if (it != textures_.end()) texture = it->second.texture;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        switch (blend) {
            case BlendMode::Opaque: glDisable(GL_BLEND); break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv) * sizeof(Vertex), v, GL_STREAM_DRAW);
        // WebGL 1 draws 16-bit indices; a larger shape is drawn in slices of whole triangles
        // whose vertices are re-based.
        if (nv <= 65536) {
            indices16_.resize(static_cast<size_t>(ni));
            for (int i = 0; i < ni; ++i) indices16_[i] = static_cast<uint16_t>(std::clamp(idx[i], 0, nv - 1));
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ni) * 2, indices16_.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, ni - ni % 3, GL_UNSIGNED_SHORT, nullptr);
            return;
        }
        expanded_.clear();
        for (int i = 0; i + 2 < ni; ++i) {
            if (i % 3 != 0) continue;
            for (int k = 0; k < 3; ++k) expanded_.push_back(v[std::clamp(idx[i + k], 0, nv - 1)]);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(expanded_.size() * sizeof(Vertex)), expanded_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(expanded_.size()));
    }
    bool readPixels(int w, int h, std::vector<uint8_t>& out) override {
        out.assign(static_cast<size_t>(w) * h * 4, 0);
        if (target_ != 0) {
            // A target texture's rows are stored top row first: its row 0 is the top.
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return glGetError() == GL_NO_ERROR;
        }
        glReadPixels(boxX_, boxY_, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> tmp(row);
        for (int y = 0; y < h / 2; ++y) {
            std::memcpy(tmp.data(), &out[y * row], row);
            std::memcpy(&out[y * row], &out[(h - 1 - y) * row], row);
            std::memcpy(&out[(h - 1 - y) * row], tmp.data(), row);
        }
        return glGetError() == GL_NO_ERROR;
    }

private:
    struct Tex {
        GLuint texture = 0;
        GLuint fbo = 0;
        int w = 0, h = 0;
    };
    // A size the context cannot hold fails here; past that a texture's upload is not
    // checked (glGetError would wait for the GPU side at every picture).
    Tex makeTexture(int w, int h, const uint8_t* rgba, bool target) {
        if (w <= 0 || h <= 0 || (maxTexture_ > 0 && (w > maxTexture_ || h > maxTexture_))) {
            log("render: cannot create a %dx%d texture (at most %d pixels a side)", w, h, maxTexture_);
            return {};
        }
        Tex t;
        t.w = w;
        t.h = h;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        if (target) {
            glGenFramebuffers(1, &t.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!complete) {
                log("render: cannot draw into a %dx%d texture", w, h);
                glDeleteFramebuffers(1, &t.fbo);
                glDeleteTextures(1, &t.texture);
                return {};
            }
            applyTarget();
        }
        return t;
    }
    void applyTarget() {
        if (!program_) return;
        if (target_ == 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(boxX_, boxY_, boxW_, boxH_);
            glUniform2f(sizeLoc_, static_cast<float>(frameW_), static_cast<float>(frameH_));
            glUniform1f(flipLoc_, -1.0f);  // pixel row 0 is the canvas's top
            return;
        }
        const Tex& t = textures_[target_];
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, t.w, t.h);
        glUniform2f(sizeLoc_, static_cast<float>(t.w), static_cast<float>(t.h));
        glUniform1f(flipLoc_, 1.0f);  // row 0 of a target texture is its first row
    }

    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint sizeLoc_ = -1, flipLoc_ = -1;
    int maxTexture_ = 0;
    int frameW_ = 1, frameH_ = 1;
    int canvasW_ = 1, canvasH_ = 1, boxX_ = 0, boxY_ = 0, boxW_ = 1, boxH_ = 1;
    TextureHandle target_ = 0;
    TextureHandle next_ = 1;
    std::unordered_map<TextureHandle, Tex> textures_;
    std::vector<uint16_t> indices16_;
    std::vector<Vertex> expanded_;
};

// --- sound ----------------------------------------------------------------------------------
class WebAudio final : public AudioBackend {
public:
    explicit WebAudio(std::string assetRoot) : assetRoot_(std::move(assetRoot)) { dvweb_audio_open(); }
    ~WebAudio() override { dvweb_audio_free_all(); }
    bool preload(const std::string& p) override { return dvweb_audio_preload(p.c_str()) != 0; }
    int play(const std::string& p, bool loop, float volume, float pan, float pitch) override {
        // The same line a headless run writes, with the name the game asked for.
        std::string name = p;
        if (!assetRoot_.empty() && name.rfind(assetRoot_ + "/", 0) == 0) name = name.substr(assetRoot_.size() + 1);
        log("sound %s", name.c_str());
        return dvweb_audio_play(p.c_str(), loop ? 1 : 0, volume, pan, pitch);
    }
    void stopAll() override { dvweb_audio_stop_all(); }
    void freeAll() override { dvweb_audio_free_all(); }

private:
    std::string assetRoot_;
};

// --- the window: the page's canvas ------------------------------------------------------------
class WebWindow;
WebWindow* g_window = nullptr;  // the html5 callbacks' way back (one canvas per page)
bool g_mouseHeld = false;       // the left button went down on the canvas

class WebWindow final : public WindowBackend {
public:
    explicit WebWindow(const RuntimeConfig& config) {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        frameW_ = w > 0 ? w : std::max(16, config.widthPx);
        frameH_ = h > 0 ? h : std::max(16, config.heightPx);
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_FALSE;
        attrs.preserveDrawingBuffer = EM_FALSE;
        attrs.majorVersion = 1;
        // The triangles need WebGL 1 alone; enabling every extension costs a software GPU
        // some 50 ms at the start.
        attrs.enableExtensionsByDefault = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            log("Runtime: this browser gives the page no WebGL (error %d)", static_cast<int>(context_));
            return;
        }
        emscripten_webgl_make_context_current(context_);
        if (!gl_.start(frameW_, frameH_)) return;
        gl_.setFrameRect(frameW_, frameH_, FrameRect{0, 0, frameW_, frameH_});
        started_ = true;
        log("Runtime: WebGL canvas %dx%d px", frameW_, frameH_);
    }
    ~WebWindow() override {
        if (g_window == this) g_window = nullptr;
        emscripten_cancel_main_loop();
        if (context_ > 0) emscripten_webgl_destroy_context(context_);
    }

    bool ok() const override { return started_; }
    RenderBackend* renderer() override { return &gl_; }
    Size frameSizePx() const override { return Size(static_cast<float>(frameW_), static_cast<float>(frameH_)); }
    // Input arrives in CSS pixels of the canvas (from its top-left corner).
    Size windowSize() const override { return Size(static_cast<float>(cssW_), static_cast<float>(cssH_)); }
    Size outputSizePx() const override {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        return Size(static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h)));
    }
    void setFrameRect(const FrameRect& r) override {
        const Size out = outputSizePx();
        frameW_ = std::max(1, r.width);
        frameH_ = std::max(1, r.height);
        gl_.setFrameRect(static_cast<int>(out.width), static_cast<int>(out.height), r);
    }
    void present() override {
        ++presented_;
        if (presented_ == 1) dvweb_mark_first_frame();
        dvweb_presented(presented_, afterRest_ ? 1 : 0);
        afterRest_ = false;
    }
    int runLoop(Runtime& rt) override;

    // --- from the page and the html5 callbacks ---
    void resized() {
        readCssBox();
        if (rt_) rt_->outputResized();
        wake(true);
    }
    void wake(bool dirty) {
        if (!rt_ || lost_) return;
        if (dirty) rt_->markDirty();
        if (paused_ && !rt_->inBackground()) {
            paused_ = false;
            dvweb_set_rest(0);
            lastFrame_ = 0;  // after a rest the next frame steps one frame interval
            afterRest_ = true;
            emscripten_resume_main_loop();
        }
    }
    void tick();
    bool lost() const { return lost_; }
    void contextLost() {
        if (lost_) return;
        lost_ = true;
        dvweb_set_graphics_lost(1);
        log("Runtime: the WebGL context was lost; the game waits for it");
        g_mouseHeld = false;
        if (rt_) rt_->touches().cancelAll();
        if (!paused_) {
            emscripten_pause_main_loop();
            paused_ = true;
        }
    }
    void contextRestored() {
        if (!lost_) return;
        emscripten_webgl_make_context_current(context_);
        if (!gl_.restart()) {
            log("Runtime: the WebGL context came back, but the renderer cannot start on it");
            return;
        }
        lost_ = false;
        dvweb_set_graphics_lost(0);
        log("Runtime: the WebGL context is back; every picture is made again");
        if (rt_) {
            rt_->rendererRestarted();
            rt_->outputResized();
        }
        wake(true);
    }
    Vec2 toDesign(double clientX, double clientY) const {
        // Client coordinates -> the canvas's CSS pixels; the Runtime knows the frame in it.
        const double x = clientX - cssLeft_;
        const double y = clientY - cssTop_;
        return rt_ ? rt_->windowToDesign({static_cast<float>(x), static_cast<float>(y)}) : Vec2();
    }
    Runtime* runtime() const { return rt_; }

private:
    void readCssBox() {
        double r[4] = {};
        dvweb_canvas_rect(r);
        cssLeft_ = r[0];
        cssTop_ = r[1];
        cssW_ = std::max(1.0, r[2]);
        cssH_ = std::max(1.0, r[3]);
    }
    void installInput();

    int frameW_ = 0, frameH_ = 0;
    double cssLeft_ = 0, cssTop_ = 0, cssW_ = 1, cssH_ = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    WebGlRenderBackend gl_;
    bool started_ = false;
    bool lost_ = false;
    bool quitTold_ = false;
    bool paused_ = false;
    double lastFrame_ = 0;
    bool afterRest_ = true;
    int presented_ = 0;
    Runtime* rt_ = nullptr;
};

void WebWindow::tick() {
    if (!rt_) return;
    if (rt_->quitRequested() && !quitTold_) {
        quitTold_ = true;
        dvweb_quit();
    }
    if (rt_->quitRequested() || rt_->inBackground() || !rt_->wantsFrame()) {
        // At rest (or hidden, or done): no more animation frames until something wakes
        // the loop.
        emscripten_pause_main_loop();
        paused_ = true;
        dvweb_set_rest(1);
        return;
    }
    const double now = emscripten_get_now();
    const double dt = lastFrame_ > 0 ? (now - lastFrame_) / 1000.0 : Director::getInstance()->getAnimationInterval();
    lastFrame_ = now;
    const int drawnBefore = presented_;
    rt_->frame(dt);
    if (presented_ != drawnBefore) dvweb_frame_work(emscripten_get_now() - now);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_TRUE;
    TouchTracker& touches = w->runtime()->touches();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = w->toDesign(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        const long long finger = t.identifier;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: touches.fingerDown(finger, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: touches.fingerMove(finger, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: touches.fingerUp(finger, p); break;
            default: touches.fingerUp(finger, p); break;  // cancel: released where it was
        }
    }
    w->wake(false);
    return EM_TRUE;  // taken: no emulated mouse events, no scrolling or zooming
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_FALSE;
    TouchTracker& touches = w->runtime()->touches();
    const Vec2 p = w->toDesign(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            g_mouseHeld = true;
            touches.mouseDown(p);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!g_mouseHeld) return EM_FALSE;
            touches.mouseMove(p);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !g_mouseHeld) return EM_FALSE;
            g_mouseHeld = false;
            touches.mouseUp(p);
            break;
        default: return EM_FALSE;
    }
    w->wake(false);
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_FALSE;
    // One notch: 100 pixels, 3 lines or 1 page; up (negative delta) zooms in.
    const double per = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    const float steps = static_cast<float>(-e->deltaY / per);
    if (steps != 0) input::wheel(w->toDesign(e->mouse.clientX, e->mouse.clientY), steps);
    w->wake(false);
    return EM_TRUE;
}

// The keys the engine knows (dv/Event.h), by the DOM's key names; -1 for the rest.
int engineKeyCode(const EmscriptenKeyboardEvent* e) {
    static const struct {
        const char* key;
        int code;
    } keys[] = {{"Escape", KeyCode::BACK},    {"Backspace", KeyCode::BACK},   {"BrowserBack", KeyCode::BACK},
                {"GoBack", KeyCode::BACK},    {"Enter", KeyCode::ENTER},      {" ", KeyCode::SPACE},
                {"ArrowLeft", KeyCode::LEFT}, {"ArrowRight", KeyCode::RIGHT}, {"ArrowUp", KeyCode::UP},
                {"ArrowDown", KeyCode::DOWN}};
    if (std::strcmp(e->key, "Tab") == 0) return e->shiftKey ? KeyCode::BACKTAB : KeyCode::TAB;
    for (const auto& k : keys)
        if (std::strcmp(e->key, k.key) == 0) return k.code;
    return -1;
}

// Keys with a modifier (Ctrl, Alt, Meta) stay the browser's; Tab and the arrows are the
// game's (the page's mirror of the game follows the game's focus, dv/Accessibility.h).
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || w->lost()) return EM_FALSE;
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    const int code = engineKeyCode(e);
    if (code < 0) return EM_FALSE;
    if (!e->repeat) {
        if (type == EMSCRIPTEN_EVENT_KEYDOWN)
            input::keyPress(code);
        else
            input::keyRelease(code);
        w->wake(false);
    }
    // Backspace must not navigate, Tab not leave the game; Enter and Space keep their default.
    return code == KeyCode::ENTER || code == KeyCode::SPACE ? EM_FALSE : EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime()) return EM_FALSE;
    if (e->hidden) {
        g_mouseHeld = false;
        w->runtime()->enterBackground();  // cancels held touches; the game stops its frames
    } else {
        w->runtime()->enterForeground();
        w->wake(true);
    }
    return EM_FALSE;
}

// Taken (preventDefault on the lost event), so that the browser may restore the context.
EM_BOOL onContextLost(int, const void*, void*) {
    if (g_window) g_window->contextLost();
    return EM_TRUE;
}
EM_BOOL onContextRestored(int, const void*, void*) {
    if (g_window) g_window->contextRestored();
    return EM_TRUE;
}

void WebWindow::installInput() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    // A drag may leave the canvas: its moves and release are heard on the whole page.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_FALSE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);
}

// --- the accessible mirror ------------------------------------------------------------------
// The engine's tree as JSON for the page's mirror (web/shell/a11y.js): the items with their
// rectangles in design units, and `view`, the design points at the canvas's top-left and
// bottom-right corners with its CSS size, so that the page lays the items over the canvas.
// clang-format off
EM_JS(void, dvweb_a11y_update, (const char* json), {
    if (Module.dvA11y && Module.dvA11y.update) Module.dvA11y.update(JSON.parse(UTF8ToString(json)));
});
EM_JS(void, dvweb_a11y_announce, (const char* text), {
    if (Module.dvA11y && Module.dvA11y.announce) Module.dvA11y.announce(UTF8ToString(text));
});
// clang-format on

void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double v) {
    char num[32];
    std::snprintf(num, sizeof num, "%.1f", std::isfinite(v) ? v : 0.0);
    out += num;
}

void appendJson(std::string& out, const AccessibleNode& n) {
    out += "{\"role\":";
    appendJsonString(out, n.role);
    out += ",\"id\":";
    appendJsonString(out, n.id);
    out += ",\"name\":";
    appendJsonString(out, n.name);
    out += ",\"bounds\":[";
    appendJsonNumber(out, n.bounds.origin.x);
    out += ',';
    appendJsonNumber(out, n.bounds.origin.y);
    out += ',';
    appendJsonNumber(out, n.bounds.size.width);
    out += ',';
    appendJsonNumber(out, n.bounds.size.height);
    out += "],\"children\":[";
    for (size_t i = 0; i < n.children.size(); ++i) {
        if (i) out += ',';
        appendJson(out, n.children[i]);
    }
    out += "]}";
}

std::string treeJson(const AccessibleTree& tree, Vec2 topLeft, Vec2 bottomRight, Size css) {
    std::string out = "{\"focused\":";
    appendJsonString(out, tree.focused);
    out += ",\"view\":[";
    const double view[6] = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, css.width, css.height};
    for (int i = 0; i < 6; ++i) {
        if (i) out += ',';
        appendJsonNumber(out, view[i]);
    }
    out += "],\"items\":[";
    for (size_t i = 0; i < tree.items.size(); ++i) {
        if (i) out += ',';
        appendJson(out, tree.items[i]);
    }
    out += "]}";
    return out;
}

void installAccessibleMirror(Runtime& rt, const WindowBackend& window) {
    accessibility::Observer observer;
    observer.tree = [&rt, &window](const AccessibleTree& tree) {
        const Size css = window.windowSize();
        const std::string json =
            treeJson(tree, rt.windowToDesign({0, 0}), rt.windowToDesign({css.width, css.height}), css);
        dvweb_a11y_update(json.c_str());
    };
    observer.announce = [](const std::string& text) { dvweb_a11y_announce(text.c_str()); };
    accessibility::setObserver(std::move(observer));
}

// The browser calls the loop; this returns at once (Emscripten unwinds the caller's stack
// without running its destructors, so the caller's Runtime lives on with the page).
int WebWindow::runLoop(Runtime& rt) {
    rt_ = &rt;
    g_window = this;
    readCssBox();
    installInput();
    installAccessibleMirror(rt, *this);
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebWindow*>(self)->tick(); }, this, 0, EM_TRUE);
    return 0;
}

}  // namespace

Backends createBackends(const RuntimeConfig& config) {
    Backends b;
    if (config.headless) {
        log("Runtime: a page has no headless mode");
        return b;
    }
    auto window = std::make_unique<WebWindow>(config);
    if (window->ok()) b.audio = std::make_unique<WebAudio>(config.assetRoot);
    b.window = std::move(window);
    return b;
}

}  // namespace dv

// The page (app.js) calls these.
extern "C" {
EMSCRIPTEN_KEEPALIVE void dv_web_resized() {
    if (dv::g_window) dv::g_window->resized();
}
EMSCRIPTEN_KEEPALIVE void dv_web_back() {
    if (!dv::g_window) return;
    dv::input::keyPress(dv::KeyCode::BACK);
    dv::input::keyRelease(dv::KeyCode::BACK);
    dv::g_window->wake(false);
}
// The page's mirror: a screen reader moved the focus to, or pressed, the item `id`.
EMSCRIPTEN_KEEPALIVE void dv_web_a11y_focus(const char* id) {
    if (!dv::g_window || !id) return;
    dv::input::accessibleFocus(id);
    dv::g_window->wake(false);
}
EMSCRIPTEN_KEEPALIVE void dv_web_a11y_press(const char* id) {
    if (!dv::g_window || !id) return;
    dv::input::accessiblePress(id);
    dv::g_window->wake(false);
}
EMSCRIPTEN_KEEPALIVE void dv_web_wake() {
    if (dv::g_window) dv::g_window->wake(true);
}
}

// The anchor the build asks the linker for, so that this file, and createBackends with it,
// is linked in although the engine core that calls it comes later on the link line.
extern "C" {
extern const int dv_backend_web;
const int dv_backend_web = 1;
}
