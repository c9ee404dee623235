// Gles2Renderer.cpp: the triangles of dv/Render.h on OpenGL ES 2.0 / WebGL 1 (Gles2Renderer.h).
#include "Gles2Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace dv {
namespace {

// Draws batches of coloured, textured triangles with one shader program and keeps the table from
// texture handles to GL objects. start() leaves the program, both buffers and the three vertex
// attributes bound, and the later calls rely on that without binding them again. setTarget() and
// setFrameRect() store where drawing goes, and applyTarget() turns it into a framebuffer, a
// viewport and the two uniforms. clear(), drawTriangles() and readPixels() then work on whatever
// applyTarget() bound last.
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
    // A result of 0 means the shader could not be created, which start() tests; an error in the
    // source shows only when the program is linked.
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}
void logCompileProblem(GLuint shader, const char* which) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    // Zeroed, with the last byte held back, so the text ends properly even if GL writes nothing.
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
    log("render: the %s shader does not compile: %s", which, info);
}

}  // namespace

bool Gles2Renderer::start(int frameW, int frameH) {
    frameW_ = frameW;
    frameH_ = frameH;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // Set before the white texture is made below, since makeTexture() checks sizes against it.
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
    // Attribute places take effect at the link, so they are bound before it; 0, 1 and 2 must match
    // the glVertexAttribPointer calls below.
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
    // After the log calls, which still query the shaders. An attached shader is only marked here
    // and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) return false;
    glUseProgram(program_);
    sizeLoc_ = glGetUniformLocation(program_, "u_size");
    flipLoc_ = glGetUniformLocation(program_, "u_flip");
    glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Each glVertexAttribPointer below records the buffer bound at that moment, so vbo_ is bound
    // first. Later glBufferData calls refill the same buffer, which keeps those pointers valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    static_assert(sizeof(Vertex) == 20, "vertex layout: 2 floats, 4 bytes, 2 floats");
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    const uint8_t white[4] = {255, 255, 255, 255};
    // Kept outside textures_, so no handle reaches it and destroyTexture() cannot delete it.
    white_ = makeTexture(1, 1, white, false).texture;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Needs the program in use, as it sets uniforms. On a first start the viewport is still the
    // 1x1 default box until setFrameRect() gives the real one.
    setTarget(0);
    return true;
}

// After a lost context: every GL object is gone; start again on the restored context
// (the frame's place in the drawable is kept).
bool Gles2Renderer::restart() {
    // The old names are dropped without glDelete calls, because the new context may give the same
    // numbers to other objects. next_ keeps counting, so a handle from before the loss finds
    // nothing instead of a newer texture.
    textures_.clear();
    program_ = vbo_ = ibo_ = white_ = 0;
    sizeLoc_ = flipLoc_ = -1;
    target_ = 0;
    return start(frameW_, frameH_);
}

// The drawable's pixel size and where the frame lies in it (top-left origin, pixels).
void Gles2Renderer::setFrameRect(int canvasW, int canvasH, const FrameRect& r) {
    canvasW_ = std::max(1, canvasW);
    canvasH_ = std::max(1, canvasH);
    frameW_ = std::max(1, r.width);
    frameH_ = std::max(1, r.height);
    boxW_ = frameW_;
    boxH_ = frameH_;
    boxX_ = r.x;
    // With a canvas 800 high, r.y = 50 and a height of 600, the box starts 800 - 50 - 600 = 150
    // rows from the bottom.
    boxY_ = canvasH_ - r.y - r.height;  // GL's rows count from the bottom
    // While a target texture is bound the numbers are only stored; the next setTarget(0) applies
    // them.
    if (target_ == 0) applyTarget();
}

TextureHandle Gles2Renderer::createTexture(int w, int h, const uint8_t* rgba, bool target) {
    Tex t = makeTexture(w, h, rgba, target);
    if (!t.texture) return 0;
    TextureHandle id = next_++;
    textures_[id] = t;
    return id;
}

void Gles2Renderer::destroyTexture(TextureHandle h) {
    auto it = textures_.find(h);
    if (it == textures_.end()) return;
    // Done before the entry is erased: applyTarget() looks target_ up with operator[], which would
    // insert an empty entry for a missing handle.
    if (target_ == h) setTarget(0);
    if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteTextures(1, &it->second.texture);
    textures_.erase(it);
}

void Gles2Renderer::setTextureNearest(TextureHandle h, bool nearest) {
    auto it = textures_.find(h);
    if (it == textures_.end()) return;
    glBindTexture(GL_TEXTURE_2D, it->second.texture);
    const GLint f = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void Gles2Renderer::setTarget(TextureHandle h) {
    auto it = h ? textures_.find(h) : textures_.end();
    // An unknown handle, or a texture made without a framebuffer, selects the frame instead.
    target_ = (it != textures_.end() && it->second.fbo) ? h : 0;
    applyTarget();
}

void Gles2Renderer::clear(Color4B c) {
    // glClear ignores the viewport and obeys only the scissor, so the frame's colour needs a
    // scissor box to stay off the bars.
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
    // Left on, the scissor would also cut later drawing and clears in target textures.
    glDisable(GL_SCISSOR_TEST);
}

void Gles2Renderer::drawTriangles(const Vertex* v, int nv, const int* idx, int ni, TextureHandle tex, BlendMode blend) {
    if (nv <= 0 || ni <= 0) return;
    // An unknown handle also falls back to white, so the shape shows in its plain vertex colours.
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
            // Adds the colour weighted by its alpha and leaves the destination's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv) * sizeof(Vertex), v, GL_STREAM_DRAW);
    // ES 2.0 (WebGL 1) draws 16-bit indices; a larger shape is drawn without indices, each of its
    // whole triangles spelled out vertex by vertex.
    if (nv <= 65536) {
        indices16_.resize(static_cast<size_t>(ni));
        // Clamped before narrowing, since a cast alone would wrap 70000 to 4464. With 65536
        // vertices the highest index is 65535, which just fits.
        for (int i = 0; i < ni; ++i) indices16_[i] = static_cast<uint16_t>(std::clamp(idx[i], 0, nv - 1));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ni) * 2, indices16_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, ni - ni % 3, GL_UNSIGNED_SHORT, nullptr);
        return;
    }
    expanded_.clear();
    for (int i = 0; i + 2 < ni; ++i) {
        // Only starts of whole triangles pass: with 8 indices, i = 0 and 3 are used and the last
        // two indices are dropped.
        if (i % 3 != 0) continue;
        for (int k = 0; k < 3; ++k) expanded_.push_back(v[std::clamp(idx[i + k], 0, nv - 1)]);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(expanded_.size() * sizeof(Vertex)), expanded_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(expanded_.size()));
}

bool Gles2Renderer::readPixels(int w, int h, std::vector<uint8_t>& out) {
    out.assign(static_cast<size_t>(w) * h * 4, 0);
    if (target_ != 0) {
        // A target texture's rows are stored top row first: its row 0 is the top.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return glGetError() == GL_NO_ERROR;
    }
    // GL returns the bottom row first, so the loop below swaps rows from both ends; with h = 5 it
    // swaps 0 with 4 and 1 with 3, and row 2 stays.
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

// A size the context cannot hold fails here; past that a texture's upload is not
// checked (glGetError would wait for the GPU side at every picture).
Gles2Renderer::Tex Gles2Renderer::makeTexture(int w, int h, const uint8_t* rgba, bool target) {
    // A maxTexture_ of 0 means the limit is not known, and only the check for empty sizes applies.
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
    // ES 2.0 samples textures whose sides are not powers of two only with clamped edges and no
    // mipmaps, so these settings are needed for pictures of arbitrary size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null rgba reserves the storage without filling it.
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
        // Making the framebuffer changed the binding; this returns to the current target, so a
        // texture can be created between draws.
        applyTarget();
    }
    return t;
}

void Gles2Renderer::applyTarget() {
    // Before start() there is no program to hold the uniforms, so setFrameRect() may come first
    // and just store its numbers.
    if (!program_) return;
    if (target_ == 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(boxX_, boxY_, boxW_, boxH_);
        // The shader divides positions by this size: in a frame 640 wide, x = 160 becomes 160 /
        // 640 * 2 - 1 = -0.5.
        glUniform2f(sizeLoc_, static_cast<float>(frameW_), static_cast<float>(frameH_));
        glUniform1f(flipLoc_, -1.0f);  // pixel row 0 is the canvas's top
        return;
    }
    // The entry exists and has a framebuffer, because setTarget() accepts no other handle and
    // destroyTexture() resets target_.
    const Tex& t = textures_[target_];
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.w, t.h);
    glUniform2f(sizeLoc_, static_cast<float>(t.w), static_cast<float>(t.h));
    glUniform1f(flipLoc_, 1.0f);  // row 0 of a target texture is its first row
}
}  // namespace dv
