// A backend with no platform at all, in a few dozen lines: it keeps textures as handles,
// counts what it is asked to draw, and has no window, loop or sound. It shows that the
// contract of dv/Backend.h and dv/Render.h is all a backend needs to know of the engine.
#include "NullBackend.h"

namespace dvnull {

DrawCounts& counts() {
    static DrawCounts c;
    return c;
}

namespace {

class NullRenderer final : public dv::RenderBackend {
public:
    dv::TextureHandle createTexture(int, int, const uint8_t*, bool) override { return ++lastTexture_; }
    void destroyTexture(dv::TextureHandle) override {}
    void setTextureNearest(dv::TextureHandle, bool) override {}
    void setTarget(dv::TextureHandle) override {}
    void clear(dv::Color4B) override { ++counts().clears; }
    void drawTriangles(const dv::Vertex*, int, const int*, int indexCount, dv::TextureHandle texture,
                       dv::BlendMode) override {
        ++counts().drawCalls;
        counts().triangles += indexCount / 3;
        if (texture != 0) ++counts().texturedDrawCalls;
    }
    bool readPixels(int width, int height, std::vector<uint8_t>& out) override {
        out.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        return true;
    }

private:
    dv::TextureHandle lastTexture_ = 0;
};

class NullWindow final : public dv::WindowBackend {
public:
    explicit NullWindow(const dv::RuntimeConfig& config) : size_{config.widthPx, config.heightPx} {}
    bool ok() const override { return true; }
    dv::RenderBackend* renderer() override { return &renderer_; }
    dv::Size frameSizePx() const override { return {static_cast<float>(size_.w), static_cast<float>(size_.h)}; }
    void present() override { ++counts().presents; }
    int runLoop(dv::Runtime&) override { return 0; }  // the caller drives Runtime::frames()

private:
    struct {
        int w, h;
    } size_;
    NullRenderer renderer_;
};

}  // namespace
}  // namespace dvnull

dv::Backends dv::createBackends(const dv::RuntimeConfig& config) {
    dv::Backends backends;
    backends.window = std::make_unique<dvnull::NullWindow>(config);
    return backends;  // no audio: the engine plays no sound
}
