// One frame of a board-sized scene: 441 sprites in one batch, 662 draw-node hexagons,
// labels and plain container nodes (1,500 nodes), stepped headless; the damaged TrueType
// font of the fuzz crashers, refused; and many touches in one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../engine/src/TrueType.h"
#include "dv/dv.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct World {
    std::unique_ptr<dv::Runtime> rt;
    size_t nodes = 0;

    World() {
        dv::setLogSink([](const std::string&) {});
        dv::RuntimeConfig c;
        c.headless = true;
        c.designWidth = 640;
        c.designHeight = 1136;
        c.writablePath = (std::filesystem::temp_directory_path() / "dv-engine-bench").string();
        rt = std::make_unique<dv::Runtime>(c);
        auto scene = dv::Scene::create();
        auto layer = dv::Layer::create();
        scene->addChild(layer);
        nodes = 2;

        std::vector<uint8_t> px(32 * 32 * 4, 255);
        dv::TextureCache::getInstance()->addImageFromPixels("piece", 32, 32, px.data());
        auto batch = dv::SpriteBatchNode::create("piece");
        layer->addChild(batch, 1999);
        ++nodes;
        for (int i = 0; i < 441; ++i) {
            auto s = dv::Sprite::create("piece");
            s->setPosition(20.0f + (i % 21) * 29, 100.0f + (i / 21) * 44);
            s->setScale(1.1f);
            if (i % 7 == 0) s->runAction(dv::MoveBy::create(1000.0f, {10, 0}));
            batch->addChild(s);
            ++nodes;
        }
        // 331 cells with an outline hexagon and an inner highlight hexagon each: 662.
        for (int i = 0; i < 331; ++i) {
            dv::Vec2 centre{30.0f + (i % 19) * 32, 120.0f + (i / 19) * 50};
            for (float r : {22.0f, 16.0f}) {
                auto hex = dv::DrawNode::create();
                dv::Vec2 pts[6];
                for (int k = 0; k < 6; ++k) {
                    float a = static_cast<float>(M_PI / 3 * k + M_PI / 6);
                    pts[k] = {centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
                }
                hex->drawPolygon(pts, 6, {0.1f, 0.2f, 0.4f, 0.8f}, 2, {0.6f, 0.8f, 1, 1});
                layer->addChild(hex, 1);
                ++nodes;
            }
        }
        for (int i = 0; i < 8; ++i) {
            auto l = dv::Label::createWithTTF("Score " + std::to_string(i), kFont, 28);
            l->setPosition(80.0f + i * 60, 1080);
            scene->addChild(l, 3);
            ++nodes;
        }
        while (nodes < 1500) {
            auto n = dv::Node::create();
            layer->addChild(n, 0);
            ++nodes;
        }
        dv::Director::getInstance()->runWithScene(scene);
        rt->frames(2);
    }
    ~World() { dv::setLogSink(nullptr); }
};

// Update (actions, scheduler), input and the draw-list build; nothing is submitted.
void BM_FrameUpdateAndDrawListBuild(benchmark::State& state) {
    World w;
    auto* d = dv::Director::getInstance();
    d->setSubmitDrawing(false);
    for (auto _ : state) d->step(1.0f / 60.0f);
    state.counters["nodes"] = static_cast<double>(w.nodes);
    state.counters["draw_calls"] = static_cast<double>(d->getLastDrawCallCount());
}
BENCHMARK(BM_FrameUpdateAndDrawListBuild)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame, also kept for drawing (what a headless run does every frame).
void BM_HeadlessFrame(benchmark::State& state) {
    World w;
    auto* d = dv::Director::getInstance();
    for (auto _ : state) d->step(1.0f / 60.0f);
    state.counters["draw_calls"] = static_cast<double>(d->getLastDrawCallCount());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frame rasterised by the software renderer at 640 x 1136 (what a screenshot costs).
void BM_HeadlessFrameWithPixels(benchmark::State& state) {
    World w;
    auto* d = dv::Director::getInstance();
    for (auto _ : state) {
        d->step(1.0f / 60.0f);
        d->getRenderer().rasterizeMainFrame();
    }
    state.counters["draw_calls"] = static_cast<double>(d->getLastDrawCallCount());
}
BENCHMARK(BM_HeadlessFrameWithPixels)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The damaged 1,508-byte TrueType font (fuzz/crashers/ttf/): opened and asked for one label
// at each size a text button is drawn at, until the face is refused. It once asked FreeType
// for glyph bitmaps of up to 34,079 x 59,770 pixels. "largest_glyph_px" is the largest
// bitmap side rendered (the bound is 4 x the size asked).
void BM_DamagedTrueTypeFontRefused(benchmark::State& state) {
    std::ifstream in(DV_TTF_CRASHERS "/ttf_1508_bytes.ttf", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<uint32_t> text = {'Q', 'u', 'i', 't'};
    int largest = 0;
    for (auto _ : state) {
        std::string error;
        auto face = dv::TrueTypeFace::open(bytes, error);
        if (!face) {
            state.SkipWithError("the damaged font no longer opens");
            return;
        }
        for (int px = 12; px <= 25 && !face->refused(); ++px) {
            dv::TrueTypeLine line;
            benchmark::DoNotOptimize(face->render(text, static_cast<float>(px), line, error));
        }
        largest = std::max({largest, face->asked().glyphWidth, face->asked().glyphHeight});
    }
    state.counters["largest_glyph_px"] = largest;
}
BENCHMARK(BM_DamagedTrueTypeFontRefused)->Unit(benchmark::kMicrosecond);

// N touches go down in one frame and up in the next, on a scene with a one-touch listener
// that claims every touch and an all-at-once listener (a menu and a pan layer). The cost per
// touch stays flat as N grows (the big-O line of the output: N, not N squared).
void BM_ManyTouchesInOneFrame(benchmark::State& state) {
    dv::setLogSink([](const std::string&) {});
    dv::RuntimeConfig c;
    c.headless = true;
    c.designWidth = 640;
    c.designHeight = 1136;
    c.writablePath = (std::filesystem::temp_directory_path() / "dv-engine-bench").string();
    dv::Runtime rt(c);
    auto scene = dv::Scene::create();
    auto layer = dv::Layer::create();
    scene->addChild(layer);
    auto claiming = dv::EventListenerTouchOneByOne::create();
    claiming->onTouchBegan = [](dv::Touch*, dv::Event*) { return true; };
    claiming->onTouchEnded = [](dv::Touch*, dv::Event*) {};
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(claiming, layer.get());
    auto all = dv::EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [](const std::vector<dv::Touch*>&, dv::Event*) {};
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, scene.get());
    dv::Director::getInstance()->runWithScene(scene);
    rt.frames(2);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int id = 0; id < n; ++id) dv::input::touchDown(id, {320, 500});
        rt.frames(1);
        for (int id = 0; id < n; ++id) dv::input::touchUp(id, {320, 500});
        rt.frames(1);
    }
    state.SetComplexityN(n);
    state.counters["touches"] = n;
    dv::setLogSink(nullptr);
}
BENCHMARK(BM_ManyTouchesInOneFrame)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
