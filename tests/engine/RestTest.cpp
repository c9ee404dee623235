// Rest: a frame is wanted only when something can have changed. Each row makes one kind of
// change to a scene at rest and says how many frames it keeps the engine busy.
#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

// Every test starts from a drawn scene at rest, with one sprite and one label, and counts how many
// frames pass until the director wants no more. The members are public because the table's
// functions reach them through a Rest reference, which protected access would not allow from a
// test's own class.
class Rest : public EngineTest {
public:
    Ptr<Scene> scene;
    Ptr<Sprite> sprite;
    Ptr<Label> label;
    void SetUp() override {
        EngineTest::SetUp();
        dvtest::writeSolidPng(assets + "/font.png", 64, 64, {255, 255, 255, 255});
        std::vector<uint8_t> px(8 * 8 * 4, 255);
        scene = Scene::create();
        sprite = Sprite::createWithTexture(TextureCache::getInstance()->addImageFromPixels("white", 8, 8, px.data()));
        label = Label::createWithBMFont("font.fnt", "AB");
        ASSERT_TRUE(sprite && label);
        scene->addChild(sprite);
        scene->addChild(label);
        Director::getInstance()->runWithScene(scene);
        // The first frame uses up the changes made by building the scene, so a test begins at
        // rest.
        frames(1);
    }
    bool wants() const { return Director::getInstance()->needsFrame(); }
    // Frames until the engine is at rest again (at most `limit`).
    int busyFrames(int limit = 200) {
        // Stopping at the limit keeps a scene that never rests from hanging the test; the result
        // then equals the limit.
        int n = 0;
        while (wants() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(Rest, ASceneThatChangesNothingWantsNoFrame) {
    EXPECT_FALSE(wants());
    frames(3);
    EXPECT_FALSE(wants());
}

TEST_F(Rest, EachChangeWakesTheEngineForAsLongAsItRuns) {
    struct Case {
        const char* what;
        std::function<void(Rest&)> change;
        int busy;  // frames until rest
    };
    // The rows share one scene and their order matters: the second "BA" costs nothing only because
    // the row before it set that text. At 60 frames a second, 0.1 s is 6 frames and 0.5 s is 30.
    const std::vector<Case> cases = {
        {"same position again", [](Rest& t) { t.sprite->setPosition(t.sprite->getPosition()); }, 0},
        {"a new position", [](Rest& t) { t.sprite->setPosition(10, 20); }, 1},
        {"opacity", [](Rest& t) { t.sprite->setOpacity(10); }, 1},
        {"visibility", [](Rest& t) { t.sprite->setVisible(false); }, 1},
        {"a label's text", [](Rest& t) { t.label->setString("BA"); }, 1},
        {"a label's same text", [](Rest& t) { t.label->setString("BA"); }, 0},
        {"a touch",
         [](Rest&) {
             input::touchDown(0, {1, 1});
         },
         1},
        {"a 0.1 s move",
         [](Rest& t) {
             t.sprite->runAction(MoveBy::create(0.1f, {5, 0}));
         },
         6},
        {"a 0.1 s delay", [](Rest& t) { t.sprite->runAction(DelayTime::create(0.1f)); }, 6},
        {"a child removed", [](Rest& t) { t.sprite->removeFromParent(); }, 1},
        {"a scene change", [](Rest&) { Director::getInstance()->replaceScene(Scene::create()); }, 1},
        {"a 0.5 s fade",
         [](Rest&) { Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Scene::create())); }, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // If a row left the engine busy, its leftover frames would be counted in the next one, so
        // the test stops here instead.
        ASSERT_FALSE(wants());
        c.change(*this);
        EXPECT_EQ(busyFrames(), c.busy);
        input::touchUp(0, {1, 1});  // the touch row's touch ends; nothing else is down
        // Uses up the frame that the end of the touch may ask for.
        frames(1);
    }
}

TEST_F(Rest, AScheduledUpdateKeepsFramesComingUntilItIsUnscheduled) {
    sprite->scheduleUpdate();
    // Reaching the limit of 30 means the engine never came to rest. Unscheduling then costs one
    // last frame.
    EXPECT_EQ(busyFrames(30), 30);
    sprite->unscheduleUpdate();
    EXPECT_EQ(busyFrames(), 1);
}

TEST_F(Rest, HeadlessFramesDrawEveryFrameEvenAtRest) {
    frames(1);
    const size_t calls = Director::getInstance()->getLastDrawCallCount();
    EXPECT_GT(calls, 0u);
    frames(1);
    EXPECT_TRUE(Director::getInstance()->drewLastFrame());
    // An equal, nonzero count shows that the scene at rest was drawn in full again, not skipped.
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), calls);
}

}  // namespace
