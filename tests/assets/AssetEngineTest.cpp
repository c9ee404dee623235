// Opens every generated asset by name through the engine's own loaders (texture cache, sprite
// frame cache, bitmap-font and TrueType labels, sound effects), and draws a few board cells
// with pieces through the engine to check what a player sees.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>
#include <unistd.h>

#include "EngineLog.h"
#include "GameAssets.h"
#include "dv/dv.h"

namespace fs = std::filesystem;

namespace {

using asset_test::gameAssets;

// Loads the game's assets through a headless engine and checks both the objects returned and the
// engine's log, which must stay empty after the loading tests. The EngineAssets fixture captures
// the log, starts a Runtime on the asset directory and then clears the log, so that logText()
// holds only what the test itself caused. The tests reach the engine through its shared caches,
// which need that Runtime alive. The last test goes further: it draws the pieces on board cells,
// saves a screenshot and measures colours in the decoded picture.
std::vector<std::string>& logLines() { return testsupport::engineLogLines(); }

// The order of set-up and tear-down matters: the log is captured before the Runtime starts and
// released after it has gone, and the writable directory is deleted last, when no engine is left
// to use it.
class EngineAssets : public ::testing::Test {
protected:
    void SetUp() override {
        writable_ = fs::temp_directory_path() / ("dravolin-assets-engine-" + std::to_string(::getpid()));
        testsupport::captureEngineLog();
        dv::RuntimeConfig config;
        config.headless = true;
        config.designWidth = 640;
        config.designHeight = 1136;
        config.assetRoot = DRAVOLIN_ASSET_DIR;
        config.writablePath = writable_.string();
        runtime_ = std::make_unique<dv::Runtime>(config);
        ASSERT_TRUE(runtime_->ok());
        // Drops the start-up messages, which would otherwise fail the tests that expect an empty
        // log.
        logLines().clear();
    }
    void TearDown() override {
        runtime_.reset();
        testsupport::releaseEngineLog();
        fs::remove_all(writable_);
    }
    // Joins the captured lines, one to a row. Comparing this text with "" instead of checking a
    // count makes a failing test print the messages themselves.
    std::string logText() const {
        std::string all;
        for (const std::string& l : logLines()) all += l + "\n";
        return all;
    }

    fs::path writable_;
    std::unique_ptr<dv::Runtime> runtime_;
};

TEST_F(EngineAssets, EveryPictureLoadsIntoTheTextureCache) {
    const std::vector<std::string> pictures = gameAssets(".png");
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(pictures.empty());
    for (const std::string& name : pictures) {
        dv::Texture2D* texture = dv::TextureCache::getInstance()->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_GT(texture->getPixelsWide(), 0) << name;
        EXPECT_GT(texture->getPixelsHigh(), 0) << name;
        EXPECT_NE(dv::Sprite::create(name), nullptr) << name;
    }
    // Catches a load that complained but still returned an object.
    EXPECT_EQ(logText(), "");
}

TEST_F(EngineAssets, SpriteSheetGivesTheFivePieceFrames) {
    ASSERT_TRUE(dv::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img_char_frame_sheet.plist"))
        << logText();
    dv::Texture2D* sheet = dv::TextureCache::getInstance()->addImage("img_char_frame_sheet.png");
    ASSERT_NE(sheet, nullptr);
    for (const char* name : {"white", "black", "empty", "lv1", "lv2"}) {
        dv::SpriteFrame* frame = dv::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        // The frame must lie wholly inside the sheet; a rectangle past its edge would take in
        // texels that are not there.
        const dv::Rect& r = frame->getRect();
        EXPECT_GE(r.getMinX(), 0) << name;
        EXPECT_GE(r.getMinY(), 0) << name;
        EXPECT_LE(r.getMaxX(), sheet->getPixelsWide()) << name;
        EXPECT_LE(r.getMaxY(), sheet->getPixelsHigh()) << name;
        // An unrotated frame has its width and height the same way round as the sprite, which the
        // size comparison below counts on.
        EXPECT_FALSE(frame->isRotated()) << name;
        auto sprite = dv::Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->getContentSize(), r.size) << name;
    }
    EXPECT_NE(dv::SpriteBatchNode::create("img_char_frame_sheet.png", 29), nullptr);
    EXPECT_EQ(logText(), "");
}

TEST_F(EngineAssets, LabelsOpenBothFonts) {
    std::string ascii;
    // The 94 printable ASCII characters without the space. The bound cannot simply be raised to
    // 127: where char is signed, c could never exceed it and the loop would not end.
    for (char c = 33; c <= 126; ++c) ascii += c;
    auto every = dv::Label::createWithBMFont("defaultfont.fnt", ascii);
    ASSERT_NE(every, nullptr) << logText();
    EXPECT_GT(every->getContentSize().width, 0);
    auto title = dv::Label::createWithBMFont("defaultfont.fnt", "Dravolin");
    ASSERT_NE(title, nullptr);
    // Large enough to stay crisp when the title is shown at 1.6.
    EXPECT_GE(title->getContentSize().height, 50);
    auto quit = dv::Label::createWithTTF("Quit", "Marker Felt.ttf", 40);
    ASSERT_NE(quit, nullptr) << logText();
    EXPECT_GT(quit->getContentSize().width, 40);
    EXPECT_GT(quit->getContentSize().height, 20);
    EXPECT_EQ(logText(), "");
}

TEST_F(EngineAssets, EverySoundPreloads) {
    const std::vector<std::string> sounds = gameAssets(".wav");
    ASSERT_FALSE(sounds.empty());
    // No result is looked at here, so the log is the only sign of a sound that failed.
    for (const std::string& name : sounds) dv::AudioEngine::getInstance()->preloadEffect(name);
    EXPECT_EQ(logText(), "");
}

// Cells of radius 44 with the board's colours, pieces at 1.1 over them: the light piece reads
// light, the dark piece dark, the near target is a solid green dot, the far target a hollow
// ring that shows the cell through its middle.
TEST_F(EngineAssets, PiecesReadClearlyOnTheBoardCells) {
    ASSERT_TRUE(dv::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img_char_frame_sheet.plist"));
    auto scene = dv::Scene::create();
    dv::Texture2D* tile = dv::TextureCache::getInstance()->addImage("bg_pattern_1.png");
    ASSERT_NE(tile, nullptr);
    scene->addChild(
        dv::PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {640, 0}, {640, 1136}, {0, 1136}}, tile));
    // The order fixes the meaning of centres[0] to centres[4] in the colour checks at the end.
    const char* frames[] = {"white", "black", "lv1", "lv2", "empty"};
    std::vector<dv::Vec2> centres;
    auto batch = dv::SpriteBatchNode::create("img_char_frame_sheet.png", 29);
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 5; ++i) {
        // Centres at x = 100, 210, 320, 430 and 540, halfway up the design height. A cell is about
        // 76 wide (2 x 44 x cos 30°), so neighbours 110 apart do not touch.
        dv::Vec2 c(100.0f + 110.0f * i, 568.0f);
        centres.push_back(c);
        auto cell = dv::DrawNode::create();
        dv::Vec2 corners[7];
        for (int k = 0; k < 7; ++k) {
            // Angles run -30, 30, 90 degrees and so on, turned into radians by the factor. The
            // corner at k = 2 is straight above the centre, so the hexagon stands on a point.
            double a = (60.0 * (k % 6) - 30.0) * 0.017453292519943295;
            corners[k] =
                dv::Vec2(c.x + 44.0f * static_cast<float>(std::cos(a)), c.y + 44.0f * static_cast<float>(std::sin(a)));
        }
        cell->drawPolygon(corners, 6, dv::Color4F{0.65f, 0.6f, 0.65f, 0.7f}, 2, dv::Color4F{0, 0, 0, 1});
        scene->addChild(cell, 1);
        auto piece = dv::Sprite::createWithSpriteFrameName(frames[i]);
        ASSERT_NE(piece, nullptr);
        piece->setPosition(c);
        piece->setScale(1.1f);
        batch->addChild(piece);
    }
    // Drawn above the cells at 1, which lie above the background added without an order.
    scene->addChild(batch, 1999);
    dv::Director::getInstance()->runWithScene(scene);
    runtime_->frames(2);
    // Saved outside the fixture's writable directory, so TearDown leaves the picture there to be
    // looked at.
    const fs::path shot = fs::path(DRAVOLIN_ASSET_PREVIEW_DIR) / "engine_pieces.png";
    fs::create_directories(shot.parent_path());
    ASSERT_TRUE(runtime_->saveScreenshot(shot.string()));

    int w = 0, h = 0, n = 0;
    // Asks for 3 channels whatever the file holds, as the lookup below steps 3 bytes a pixel. The
    // deleter frees the pixels even when an ASSERT leaves the test early.
    std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load(shot.c_str(), &w, &h, &n, 3), stbi_image_free);
    ASSERT_TRUE(px);
    // Turns a design point into a pixel. Design y grows upwards and picture rows grow downwards,
    // hence the flip: in a picture 1136 high, y = 560 is row 576. The point must lie inside the
    // design area; y = 0 would give row h, one past the last.
    auto at = [&](dv::Vec2 p) {
        int x = static_cast<int>(p.x * w / 640.0f), y = static_cast<int>((1136.0f - p.y) * h / 1136.0f);
        const unsigned char* q = px.get() + (static_cast<std::size_t>(y) * w + x) * 3;
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    // Weighs the channels by how bright they look, green most; the weights add up to 1, so the
    // result stays within 0 to 255.
    auto lightness = [](std::array<int, 3> c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
    const auto white = at(centres[0] + dv::Vec2(0, -8)), black = at(centres[1] + dv::Vec2(0, -8));
    const auto near = at(centres[2]), far = at(centres[3]), empty = at(centres[4]);
    EXPECT_GT(lightness(white), 200);
    EXPECT_LT(lightness(black), 70);
    EXPECT_GT(near[1], near[0] + 40) << "the near target is green";
    // The middle of the ring must match the middle of the empty cell, which shows that nothing is
    // painted there.
    EXPECT_NEAR(lightness(far), lightness(empty), 12) << "the far target is hollow";
    // The empty cell shows the cell colour over the background: lilac grey, not a piece.
    EXPECT_GT(lightness(empty), 120);
    // With the limits above this leaves three separate bands: dark piece below 70, empty cell
    // between 120 and 200, light piece over 200.
    EXPECT_LT(lightness(empty), 200);
}

}  // namespace
