// Gles2Renderer.h: the engine's triangles (dv/Render.h) drawn with OpenGL ES 2.0, which is
// also WebGL 1: the browser backend's renderer, and one a phone's backend can share. It makes
// no platform call: the backend makes the context, makes it current and shows the frame.
//
// Contract
// - start() runs on a current context: it compiles the one shader program (position, colour
//   and texture coordinate per vertex, the texture times the colour), makes the buffers and a
//   1x1 white texture for untextured triangles; false (with a "render: ..." log line) when the
//   context cannot. restart() does the same after the context was lost and restored: every GL
//   object of the old context is forgotten, and the handles of its textures with them (the
//   Runtime makes its textures anew, Runtime::rendererRestarted).
// - The frame goes into the default framebuffer: setFrameRect() gives the drawable's pixel
//   size and the frame's rectangle in it (top-left origin, as fitFrame makes it). Drawing to
//   the frame uses that rectangle as the viewport; clear() paints the bars beside a
//   letterboxed frame black and the frame itself in the colour. Pixel row 0 is the top.
// - A target texture (createTexture(..., true)) has a framebuffer of its own; its row 0 is its
//   first row. readPixels() reads the current target, top row first.
// - Indices are 16 bits (ES 2.0 without extensions): a shape of more than 65536 vertices is
//   drawn as plain triangles instead, in the same order. Indices out of range are clamped.
// - A texture larger than GL_MAX_TEXTURE_SIZE fails (handle 0, a log line); past that an
//   upload is not checked, since glGetError waits for the GPU side.
//
//   Gles2Renderer gl;                      // on the backend's current context
//   if (!gl.start(640, 1136)) return false;
//   gl.setFrameRect(canvasW, canvasH, fitFrame(visible, Size(canvasW, canvasH)));
//   runtime renders through &gl (WindowBackend::renderer)
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dv/Backend.h"
#include "dv/Render.h"

namespace dv {

class Gles2Renderer final : public RenderBackend {
public:
    // The frame's size in pixels until setFrameRect gives its place.
    bool start(int frameW, int frameH);
    // After a lost context: start again on the restored one (the frame's place is kept).
    bool restart();
    // The drawable's pixel size and where the frame lies in it (top-left origin, pixels).
    void setFrameRect(int canvasW, int canvasH, const FrameRect& r);
    bool letterboxed() const { return boxW_ != canvasW_ || boxH_ != canvasH_; }

    int maxTextureSize() const override { return maxTexture_; }
    TextureHandle createTexture(int w, int h, const uint8_t* rgba, bool target) override;
    void destroyTexture(TextureHandle h) override;
    void setTextureNearest(TextureHandle h, bool nearest) override;
    void setTarget(TextureHandle h) override;
    void clear(Color4B c) override;
    void drawTriangles(const Vertex* v, int nv, const int* idx, int ni, TextureHandle tex, BlendMode blend) override;
    bool readPixels(int w, int h, std::vector<uint8_t>& out) override;

private:
    struct Tex {
        GLuint texture = 0;
        GLuint fbo = 0;
        int w = 0, h = 0;
    };
    Tex makeTexture(int w, int h, const uint8_t* rgba, bool target);
    void applyTarget();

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

}  // namespace dv
