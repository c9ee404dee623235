// Renderer.cpp: collects triangles into batches and hands them to the backend.
#include <cstring>

#include "dv/Render.h"
#include "dv/Sprite.h"

namespace dv {

// Gathers triangles into shared vertex and index arrays, cut into batches of neighbouring shapes
// with the same texture and blend mode, and hands each batch to the backend as one draw call.
// addQuad goes through addTriangles, which reserves its room with beginShape. flush then submits
// what has gathered or, for a deferred main frame, moves it into kept_, which rasterizeMainFrame
// draws later. beginMainFrame has to empty kept_ before a new frame's first flush, or the old
// shapes would be drawn again.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

// Only reserves room; the caller fills it. Both pointers lead into vectors that the next call may
// reallocate, so fill them before then. Indices count from the batch's first vertex: for a second
// quad in a batch baseOut is 4, and 0,1,2,0,2,3 becomes 4,5,6,4,6,7.
Vertex* Renderer::beginShape(Texture2D* texture, BlendMode blend, int vertexCount, int indexCount, int*& indicesOut,
                             int& baseOut) {
    // Only the last batch may grow, which keeps the drawing order: textures A, B, A make three
    // batches.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().blend != blend) {
        Batch b;
        b.texture = texture;
        b.blend = blend;
        b.firstIndex = static_cast<int>(indices_.size());
        b.firstVertex = static_cast<int>(vertices_.size());
        batches_.push_back(b);
    }
    Batch& cur = batches_.back();
    baseOut = cur.vertexCount;
    cur.vertexCount += vertexCount;
    vertices_.resize(vertices_.size() + vertexCount);
    size_t firstIndex = indices_.size();
    indices_.resize(firstIndex + indexCount);
    batches_.back().indexCount += indexCount;
    indicesOut = indices_.data() + firstIndex;
    return vertices_.data() + cur.firstVertex + baseOut;
}

void Renderer::addTriangles(Texture2D* texture, BlendMode blend, const Vertex* v, int nv, const int* idx, int ni) {
    if (nv <= 0 || ni <= 0) return;
    int* out = nullptr;
    int base = 0;
    Vertex* dst = beginShape(texture, blend, nv, ni, out, base);
    std::memcpy(static_cast<void*>(dst), v, sizeof(Vertex) * nv);
    for (int i = 0; i < ni; ++i) out[i] = idx[i] + base;
}

void Renderer::addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]) {
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    addTriangles(texture, blend, quad, 4, idx, 6);
}

void Renderer::submit(const std::vector<Vertex>& v, const std::vector<int>& idx, const std::vector<Batch>& batches) {
    for (auto& b : batches) {
        TextureHandle h = b.texture ? b.texture->handleFor(backend_) : 0;
        // Handle 0 stands for a batch without a texture, so one whose texture yields no handle is
        // skipped rather than drawn as untextured.
        if (b.texture && !h) continue;
        backend_->drawTriangles(v.data() + b.firstVertex, b.vertexCount, idx.data() + b.firstIndex, b.indexCount, h,
                                b.blend);
    }
}

void Renderer::flush() {
    if (batches_.empty()) return;
    drawCalls_ += batches_.size();
    if (backend_ && submit_) {
        if (deferMain_ && !offscreen_) {
            if (kept_.batches.empty()) {  // the usual case, one flush per frame: no copy
                kept_.vertices.swap(vertices_);
                kept_.indices.swap(indices_);
                kept_.batches.swap(batches_);
                for (auto& b : kept_.batches) kept_.textures.push_back(b.texture);
            } else {
                // Batch starts are positions in the arrays and must shift: with 400 vertices kept,
                // firstVertex 8 becomes 408. The indices themselves count from their batch's first
                // vertex and are copied unchanged.
                int vbase = static_cast<int>(kept_.vertices.size()), ibase = static_cast<int>(kept_.indices.size());
                kept_.vertices.insert(kept_.vertices.end(), vertices_.begin(), vertices_.end());
                kept_.indices.insert(kept_.indices.end(), indices_.begin(), indices_.end());
                for (auto b : batches_) {
                    b.firstVertex += vbase;
                    b.firstIndex += ibase;
                    kept_.batches.push_back(b);
                    kept_.textures.push_back(b.texture);
                }
            }
            kept_.drawn = false;
        } else {
            submit(vertices_, indices_, batches_);
        }
    }
    // Emptied in every case, also without a backend, so shapes never carry over into the next
    // flush.
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void Renderer::beginMainFrame() {
    kept_.vertices.clear();
    kept_.indices.clear();
    kept_.batches.clear();
    kept_.textures.clear();
    kept_.drawn = false;
}

void Renderer::rasterizeMainFrame(bool again) {
    // With again set, the kept lists are drawn a second time; they stay intact until
    // beginMainFrame.
    if (!deferMain_ || (kept_.drawn && !again) || !backend_) return;
    backend_->setTarget(0);
    backend_->clear({0, 0, 0, 255});
    submit(kept_.vertices, kept_.indices, kept_.batches);
    kept_.drawn = true;
}

}  // namespace dv
