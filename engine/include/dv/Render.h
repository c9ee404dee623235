// Render.h: the drawing seam — triangles in, pixels out.
//
// Contract
// - Nodes draw by handing triangles to the Renderer: vertices carry a position in target
//   pixels (origin top-left, y down; the node's transform is already applied), a texture
//   coordinate and an RGBA colour (straight alpha) that modulates the texture.
// - One batch = one texture (or none) and one blend mode. Consecutive triangles with the
//   same texture and blend mode are merged into one batch; each batch is one draw call.
// - A RenderBackend is what a platform implements: textures, render targets, clear,
//   draw indexed triangles, read pixels back. Each backend implements it in
//   engine/backend/<name>/ (sdl: SDL_RenderGeometry on a window or a software surface;
//   web: WebGL); nothing else in the engine knows the platform.
#pragma once

#include <cstdint>
#include <vector>

#include "dv/Base.h"

namespace dv {

class Texture2D;

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Mat3 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Mat3 identity() { return {}; }
    static Mat3 translation(float x, float y) {
        Mat3 m;
        m.tx = x;
        m.ty = y;
        return m;
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (*this) * o: apply o first, then this.
    Mat3 operator*(const Mat3& o) const {
        Mat3 r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    Mat3 inverse() const {
        float det = a * d - b * c;
        Mat3 r;
        if (det == 0) return r;
        float inv = 1.0f / det;
        r.a = d * inv;
        r.b = -b * inv;
        r.c = -c * inv;
        r.d = a * inv;
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

// Colour and opacity a parent passes down to its children (0..1 per channel).
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Vertex {
    float x = 0, y = 0;  // target pixels, y down
    Color4B color;
    float u = 0, v = 0;
};

enum class BlendMode : uint8_t { Alpha, Additive, Opaque };

// Backend texture handle: 0 is "no texture".
using TextureHandle = uint32_t;

// What a platform implements to show the engine's pictures.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // RGBA8 pixels, top row first. `target` textures can be rendered into.
    virtual TextureHandle createTexture(int width, int height, const uint8_t* rgba, bool target) = 0;
    virtual void destroyTexture(TextureHandle texture) = 0;
    virtual void setTextureNearest(TextureHandle texture, bool nearest) = 0;
    virtual void setTarget(TextureHandle target) = 0;  // 0: the main frame
    virtual void clear(Color4B color) = 0;
    virtual void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                               TextureHandle texture, BlendMode blend) = 0;
    // RGBA8 pixels of the current target, top row first.
    virtual bool readPixels(int width, int height, std::vector<uint8_t>& out) = 0;
    // The largest texture side the backend can create; 0 when it sets no limit of its own.
    virtual int maxTextureSize() const { return 0; }
};

// Collects the triangles of a frame (or of a render-target pass) and submits them.
class Renderer {
public:
    struct Batch {
        Texture2D* texture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;
    };

    Renderer();
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // Appends triangles; indices are relative to the given vertices.
    void addTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount);
    // Reserves room for a shape and returns where its vertices start (hot path for nodes).
    // Indices written to indicesOut must be offset by baseOut.
    Vertex* beginShape(Texture2D* texture, BlendMode blend, int vertexCount, int indexCount, int*& indicesOut,
                       int& baseOut);
    void addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]);  // TL, TR, BR, BL

    // Submits the collected batches to the backend (if any) and empties the lists.
    void flush();
    void setBackend(RenderBackend* backend) { backend_ = backend; }
    RenderBackend* getBackend() const { return backend_; }
    // When off, flush() only counts and drops the batches (benchmarks of the build).
    void setSubmit(bool submit) { submit_ = submit; }

    // The main frame is drawn lazily: its batches are kept (with their textures) and
    // rasterised when its pixels are asked for — a window's present, a screenshot (headless
    // runs: only then, so frames nobody looks at cost no pixel work). Off-screen passes
    // (render textures) always draw at once.
    void setDeferMainFrame(bool defer) { deferMain_ = defer; }
    bool isDeferringMainFrame() const { return deferMain_; }
    void beginMainFrame();  // forgets the previous frame's kept batches
    void setOffscreen(bool offscreen) { offscreen_ = offscreen; }
    // Draws the kept main frame into the backend's frame target (once per frame; `again`
    // draws it once more: a window's screenshot after the picture was presented).
    void rasterizeMainFrame(bool again = false);

    size_t getDrawCallCount() const { return drawCalls_; }
    void resetDrawCallCount() { drawCalls_ = 0; }
    size_t pendingVertexCount() const { return vertices_.size(); }

    // The projection from design units (y up) into the current target's pixels.
    const Mat3& getProjection() const { return projection_; }
    void setProjection(const Mat3& m) { projection_ = m; }

private:
    RenderBackend* backend_ = nullptr;
    bool submit_ = true;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    size_t drawCalls_ = 0;
    Mat3 projection_;
    bool deferMain_ = false;
    bool offscreen_ = false;
    struct Kept {
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Batch> batches;
        std::vector<Ptr<Texture2D>> textures;  // keeps the batches' textures alive
        bool drawn = true;
    } kept_;
    void submit(const std::vector<Vertex>& v, const std::vector<int>& idx, const std::vector<Batch>& batches);
};

}  // namespace dv
