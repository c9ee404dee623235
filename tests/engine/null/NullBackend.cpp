// A backend with no platform at all, in a few dozen lines: it keeps textures as handles,
// counts what it is asked to draw and notes the sounds it is asked to play; it has no
// window or loop. It shows that the
// contract of dv/Backend.h and dv/Render.h is all a backend needs to know of the engine.
#include "NullBackend.h"

namespace dvnull {

DrawCounts& counts() {
    static DrawCounts c;
    return c;
}

Sounds& sounds() {
    static Sounds s;
    return s;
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

class NullAudio final : public dv::AudioBackend {
public:
    bool preload(const std::string& fullPath) override {
        sounds().preloaded.push_back(fullPath);
        return true;
    }
    int play(const std::string& fullPath, bool, float, float, float) override {
        sounds().played.push_back(fullPath);
        return static_cast<int>(sounds().played.size());
    }
    bool filesPending() const override { return sounds().filesPending; }
    void stopAll() override {}
    void freeAll() override {}
};

}  // namespace
}  // namespace dvnull

dv::Backends dv::createBackends(const dv::RuntimeConfig& config) {
    dv::Backends backends;
    backends.window = std::make_unique<dvnull::NullWindow>(config);
    backends.audio = std::make_unique<dvnull::NullAudio>();
    return backends;
}
