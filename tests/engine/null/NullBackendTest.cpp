// The engine core on a backend of its own, with no SDL linked: a scene with a sprite runs,
// a touch reaches its listener, an action moves it, and the frame is drawn as triangles.
#include <gtest/gtest.h>

#include "NullBackend.h"
#include "dv/dv.h"

namespace {

TEST(NullBackend, RunsASceneWithASpriteATouchAndAnAction) {
    dv::RuntimeConfig config;
    config.headless = false;  // the null platform's "window": each frame is drawn and presented
    config.designWidth = 640;
    config.designHeight = 1136;
    config.writablePath = ::testing::TempDir() + "null-backend";
    dv::Runtime runtime(config);
    ASSERT_TRUE(runtime.ok());

    auto scene = dv::Scene::create();
    auto sprite =
        dv::Sprite::createWithTexture(dv::Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(16, 255)).get());
    ASSERT_TRUE(sprite);
    sprite->setScale(50);
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    bool touched = false;
    auto listener = dv::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](dv::Touch*, dv::Event*) {
        touched = true;
        sprite->runAction(dv::MoveTo::create(0.5f, {300, 400}));
        return true;
    };
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, sprite.get());
    dv::Director::getInstance()->runWithScene(scene);
    runtime.frames(2);
    const int drawnBefore = dvnull::counts().texturedDrawCalls;
    EXPECT_GT(drawnBefore, 0) << "the sprite is drawn through the backend";

    dv::input::touchDown(0, {100, 100});
    runtime.frames(1);
    dv::input::touchUp(0, {100, 100});
    EXPECT_TRUE(touched);
    runtime.frames(40);
    EXPECT_EQ(sprite->getPosition(), dv::Vec2(300, 400));
    EXPECT_GT(dvnull::counts().texturedDrawCalls, drawnBefore) << "the moving sprite is drawn again";
    EXPECT_GT(dvnull::counts().presents, 2);
}

}  // namespace
