// Each action's timing and end state at 60 frames per second.
#include <cmath>

#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

// Gives each test a node in the running scene. Time passes only through frames(), so a test
// decides exactly how many frames its actions see.
class Actions : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        Director::getInstance()->runWithScene(scene);
        // One frame passes before the test body, so the tests count their frames from a scene that
        // is already running.
        frames(1);
    }
    // Frames until the node has no running action (the frame that completes counts).
    int framesToFinish(int limit = 600) {
        // The frame is run before the check, so the result is at least 1, even for an action that
        // completes at once. An action still running after the limit gives -1, which matches no
        // expected count.
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (node->getNumberOfRunningActions() == 0) return f;
        }
        return -1;
    }
    Ptr<Scene> scene;
    Ptr<Node> node;
};

TEST_F(Actions, IntervalsCompleteOnTheirLastFrameWithTheExactEndState) {
    // The action is made by a function so that each one is created only when its turn comes. The
    // expected frames are the duration times 60: 0.8 s gives 48. A sequence adds its parts, 0.5 +
    // 0.5 s giving 60, and a spawn lasts as long as its longest part, 0.7 s giving 42.
    struct Case {
        const char* what;
        std::function<Ptr<FiniteTimeAction>()> make;
        int frames;
        std::function<void(Node*)> check;
    };
    std::vector<Case> cases = {
        {"delay 0.8", [] { return DelayTime::create(0.8f); }, 48, [](Node*) {}},
        {"move to",
         [] {
             return MoveTo::create(0.25f, {33.3f, -7});
         },
         15, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(33.3f, -7)); }},
        {"move by",
         [] {
             return MoveBy::create(0.5f, {10, 20});
         },
         30, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 20)); }},
        {"scale to", [] { return ScaleTo::create(0.1f, 1.1f); }, 6,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.1f);
             EXPECT_EQ(n->getScaleY(), 1.1f);
         }},
        {"fade out", [] { return FadeOut::create(0.5f); }, 30, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade to", [] { return FadeTo::create(1.0f, 128); }, 60, [](Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
        {"blink", [] { return Blink::create(2.0f, 5); }, 120, [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"elastic",
         [] {
             return EaseElasticOut::create(MoveTo::create(1.0f, {100, 0}), 0.3f);
         },
         60, [](Node* n) { EXPECT_EQ(n->getPositionX(), 100); }},
        {"sequence",
         [] {
             return Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, {5, 5})});
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 5)); }},
        {"spawn",
         [] {
             return Spawn::create({DelayTime::create(0.2f), ScaleTo::create(0.7f, 3)});
         },
         42, [](Node* n) { EXPECT_EQ(n->getScale(), 3); }},
        {"call", [] { return CallFunc::create([] {}); }, 1, [](Node*) {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one node, so what the case before changed is put back. The relative move
        // needs the origin to end on (10, 20), and the fades need full opacity to start from.
        node->setPosition(0, 0);
        node->setScale(1);
        node->setOpacity(255);
        node->setVisible(true);
        node->runAction(c.make());
        EXPECT_EQ(framesToFinish(), c.frames);
        // The checks compare floats for equality: the last step has to land on the target itself
        // and not merely near it.
        c.check(node.get());
    }
}

TEST_F(Actions, AnActionStartedDuringAFrameWaitsForTheNext) {
    std::vector<uint64_t> calls;
    auto* d = Director::getInstance();
    // Started from inside frame k by a callback: its own first dt comes in frame k + 1.
    node->runAction(CallFunc::create([&] {
        calls.push_back(d->getFrameCount());
        node->runAction(Sequence::create(
            {DelayTime::create(1.0f / 60), CallFunc::create([&] { calls.push_back(d->getFrameCount()); })}));
    }));
    frames(3);
    ASSERT_EQ(calls.size(), 2u);
    // The delay lasts one frame. Had the new sequence been given time in the frame that started
    // it, both calls would carry the same frame number.
    EXPECT_EQ(calls[1], calls[0] + 1);
}

TEST_F(Actions, SequenceCarriesLeftoverTimeIntoAFollowingCall) {
    int doneAt = -1;
    node->runAction(Sequence::create({MoveTo::create(0.25f, {10, 0}), CallFunc::create([&] {
                                          doneAt = static_cast<int>(Director::getInstance()->getFrameCount());
                                      })}));
    // Read after the action is started but before any frame runs. The move takes 0.25 * 60 = 15
    // frames; a call that waited for a frame of its own would come at start + 16.
    int start = static_cast<int>(Director::getInstance()->getFrameCount());
    frames(15);
    EXPECT_EQ(doneAt, start + 15);  // the call runs in the frame the move ends
    EXPECT_EQ(node->getPositionX(), 10);
}

TEST_F(Actions, ElasticEaseOutFollowsItsCurve) {
    // t' = 2^(-10 t) sin((t - p/4) 2 pi / p) + 1
    for (float p : {0.3f, 0.45f}) {
        for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
            // For t = 0.5 and p = 0.3 the power is 1/32 and the sine is that of 150 degrees, 0.5,
            // so the curve is at 1.015625, already past its target.
            double want = std::pow(2.0, -10.0 * t) * std::sin((t - p / 4.0) * 2 * M_PI / p) + 1;
            EXPECT_NEAR(EaseElasticOut::curve(t, p), want, 1e-5) << "t " << t << " p " << p;
        }
        // The ends are compared exactly. At t = 1 the formula still leaves a rest, about 0.0005
        // for p = 0.3, so the end value cannot come from the formula alone.
        EXPECT_EQ(EaseElasticOut::curve(0, p), 0);
        EXPECT_EQ(EaseElasticOut::curve(1, p), 1);
    }
    // It overshoots on the way: an elastic scale from 0 to 1 passes above 1.
    node->setScale(0);
    node->runAction(EaseElasticOut::create(ScaleTo::create(1.0f, 1.0f), 0.3f));
    float peak = 0;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        peak = std::max(peak, node->getScale());
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(node->getScale(), 1.0f);
}

TEST_F(Actions, BlinkTogglesAndRestoresTheStartingVisibility) {
    // Starting hidden tells restoring the earlier state apart from simply ending visible.
    node->setVisible(false);
    node->runAction(Blink::create(1.0f, 2));
    int changes = 0;
    bool last = node->isVisible();
    // 30 frames are half of the blink's 60, so the stop below comes while it is still running.
    for (int f = 0; f < 30; ++f) {
        frames(1);
        // The comma joins both updates into the one statement the condition governs.
        if (node->isVisible() != last) ++changes, last = node->isVisible();
    }
    EXPECT_GE(changes, 2);
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(Actions, TargetedActionsInASpawnOnALayerDriveOtherNodes) {
    auto layer = Layer::create();
    scene->addChild(layer);
    auto a = Node::create(), b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    b->setOpacity(0);
    // The layer runs the spawn while its parts act on a and b. After 15 frames the 0.25 s move is
    // complete and the 0.5 s fade is halfway, near 127, yet the layer still counts one action, the
    // spawn.
    layer->runAction(Spawn::create(
        {TargetedAction::create(a, MoveTo::create(0.25f, {50, 60})), TargetedAction::create(b, FadeIn::create(0.5f))}));
    frames(15);
    EXPECT_EQ(a->getPosition(), Vec2(50, 60));
    EXPECT_GT(b->getOpacity(), 100);
    EXPECT_LT(b->getOpacity(), 160);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
    frames(15);
    EXPECT_EQ(b->getOpacity(), 255);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);  // the targets run nothing themselves
}

TEST_F(Actions, StoppingAndRemovalDropActionsWithoutEndState) {
    node->runAction(MoveTo::create(1.0f, {60, 0}));
    frames(30);
    // Halfway through 60 frames the node is near 30. Stopping leaves it there, unlike a blink,
    // which puts the visibility back.
    float mid = node->getPositionX();
    EXPECT_NEAR(mid, 30, 1.0);
    node->stopAllActions();
    frames(30);
    EXPECT_EQ(node->getPositionX(), mid);
    bool called = false;
    // The delay would end after 6 frames. The node is removed before the first of them, and 30
    // frames leave ample time for a call that should not come.
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { called = true; })}));
    node->removeFromParent();
    frames(30);
    EXPECT_FALSE(called);
}

TEST_F(Actions, RepeatedDelaysStayOnTheirFrame) {
    // Delays started one after another each complete on their own 48th frame.
    auto* d = Director::getInstance();
    // A new delay starts after the previous one has finished, 144 frames in all, so rounding that
    // built up from one delay to the next would show as 47 or 49.
    for (int i = 0; i < 3; ++i) {
        node->runAction(DelayTime::create(0.8f));
        EXPECT_EQ(framesToFinish(), 48);
    }
    // The director's total time must also agree with its frame count at 60 frames per second,
    // within a tolerance for float rounding.
    EXPECT_NEAR(d->getTotalTime(), (d->getFrameCount()) / 60.0, 1e-4);
}

}  // namespace
