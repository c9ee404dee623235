// Touch dispatch order, claiming and swallowing, the back key.
#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

// The listeners made by the helpers append a line to the shared journal as they are called, so a
// test checks both who was called and in what order by comparing it whole. The tests send input
// first, then run a frame, and only then read the results.
class Events : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // A one-touch listener on `node` that writes "<name> <phase>" and claims when asked.
    Ptr<EventListenerTouchOneByOne> oneByOne(Node* node, const std::string& name, bool claim, bool swallow) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The callbacks run long after this helper returns, so name and claim are captured by
        // copy; a reference to name would dangle when the caller passed a literal. The line is
        // written before the claim is returned, so a listener that refuses the touch still leaves
        // its "began".
        l->onTouchBegan = [=, this](Touch*, Event*) {
            journal.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { journal.push_back(name + " moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { journal.push_back(name + " ended"); };
        l->onTouchCancelled = [=, this](Touch*, Event*) { journal.push_back(name + " cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    void allAtOnce(Node* node, const std::string& name) {
        auto l = EventListenerTouchAllAtOnce::create();
        // This kind of callback returns nothing, so it has no way to claim a touch. The count
        // shows how many touches came in one call. No cancel callback is set, so a cancelled touch
        // would leave no line from this listener.
        l->onTouchesBegan = [=, this](const std::vector<Touch*>& t, Event*) {
            journal.push_back(name + " began " + std::to_string(t.size()));
        };
        l->onTouchesMoved = [=, this](const std::vector<Touch*>&, Event*) { journal.push_back(name + " moved"); };
        l->onTouchesEnded = [=, this](const std::vector<Touch*>&, Event*) { journal.push_back(name + " ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    }
    Ptr<Node> child(int z) {
        auto n = Node::create();
        scene->addChild(n, z);
        return n;
    }
    // All three phases are sent before the single frame, so that one frame has to deliver the
    // whole gesture in order.
    void tap() {
        input::touchDown(0, {100, 100});
        input::touchMove(0, {105, 100});
        input::touchUp(0, {105, 100});
        frames(1);
    }
    Ptr<Scene> scene;
    std::vector<std::string> journal;
};

TEST_F(Events, TopDrawnHearsFirstAndOneByOneBeforeAllAtOnce) {
    auto low = child(0), high = child(5);
    allAtOnce(high.get(), "multi");  // on top, but all-at-once listeners come after
    // Low is registered before high but is expected after it: drawing order decides, not the order
    // of adding.
    oneByOne(low.get(), "low", false, false);
    oneByOne(high.get(), "high", false, false);
    oneByOne(scene.get(), "scene", false, false);  // the scene is drawn under its children
    input::touchDown(0, {1, 1});
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"high began", "low began", "scene began", "multi began 1"}));
}

TEST_F(Events, AClaimedTouchGoesOnlyToItsClaimersAndSwallowingHidesItFromTheRest) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows;
        std::vector<std::string> want;
    };
    // In the second case "under" hears the start because top does not swallow, but it refuses the
    // touch and so gets no move or end. In the third, top has swallowing set yet does not claim,
    // so the setting has no effect and the touch goes on to the others.
    std::vector<Case> cases = {
        {"claimed and swallowed", true, true, {"top began", "top moved", "top ended"}},
        {"claimed, not swallowed",
         true,
         false,
         {"top began", "under began", "multi began 1", "top moved", "multi moved", "top ended", "multi ended"}},
        {"not claimed", false, true, {"top began", "under began", "multi began 1", "multi moved", "multi ended"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        // Removing the children does not reach the "multi" listener, which hangs on the scene
        // itself. Left in place, it would write its lines a second time in the next case.
        dispatcher()->removeEventListenersForTarget(scene.get());
        journal.clear();
        auto under = child(0), top = child(1);
        allAtOnce(scene.get(), "multi");
        oneByOne(under.get(), "under", false, false);
        oneByOne(top.get(), "top", c.topClaims, c.topSwallows);
        tap();
        EXPECT_EQ(journal, c.want);
    }
}

TEST_F(Events, TouchesCarryLocationsInSceneAndViewCoordinates) {
    auto n = child(0);
    std::vector<Touch> seen;
    auto l = EventListenerTouchAllAtOnce::create();
    // The touch is copied, so the checks after the frame do not depend on how long the engine
    // keeps its own object.
    l->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { seen.push_back(*t[0]); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    input::touchDown(3, {10, 20});
    input::touchMove(3, {15, 26});
    frames(1);
    // The checks below index seen[0], so the test has to stop here if no move arrived.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].getId(), 3);
    EXPECT_EQ(seen[0].getLocation(), Vec2(15, 26));
    EXPECT_EQ(seen[0].getPreviousLocation(), Vec2(10, 20));
    EXPECT_EQ(seen[0].getStartLocation(), Vec2(10, 20));
    // The delta is the current location minus the previous one: (15 - 10, 26 - 20). With a single
    // move, the previous and the start location are the same point.
    EXPECT_EQ(seen[0].getDelta(), Vec2(5, 6));
    // View coordinates count y from the top, scene coordinates from the bottom, so 26 in a view
    // 1136 high becomes 1110.
    EXPECT_EQ(seen[0].getLocationInView(), Vec2(15, 1136 - 26));
}

TEST_F(Events, OnlyTheRunningSceneHearsInput) {
    auto other = Scene::create();
    // Both listeners claim and swallow, so the journal would show it if the covered scene were
    // still asked.
    oneByOne(scene.get(), "below", true, true);
    oneByOne(other.get(), "front", true, true);
    Director::getInstance()->pushScene(other);
    frames(1);
    tap();
    EXPECT_EQ(journal, (std::vector<std::string>{"front began", "front moved", "front ended"}));
}

TEST_F(Events, TheBackKeyReachesEveryKeyLayerOfTheRunningSceneAsCode6) {
    struct KeyLayer : Layer {
        std::vector<int> released;
        void onKeyReleased(int code, Event*) override { released.push_back(code); }
    };
    Ptr<KeyLayer> a(new KeyLayer()), b(new KeyLayer()), offStage(new KeyLayer());
    // The layers are made with plain new, so init has to be called by hand; each Ptr keeps its
    // layer alive for the checks.
    a->init();
    b->init();
    offStage->init();
    scene->addChild(a);
    scene->addChild(b);
    a->setKeyboardEnabled(true);
    b->setKeyboardEnabled(true);
    offStage->setKeyboardEnabled(true);  // in no running scene
    input::keyBack();
    input::keyRelease(KeyCode::MENU);
    frames(1);
    EXPECT_EQ(a->released, (std::vector<int>{6, KeyCode::MENU}));
    EXPECT_EQ(b->released, (std::vector<int>{6, KeyCode::MENU}));
    EXPECT_TRUE(offStage->released.empty());
    b->setKeyboardEnabled(false);
    input::keyBack();
    frames(1);
    // Layer a has heard two releases before and now a third, while b stays at two because its
    // keyboard was switched off before the last key.
    EXPECT_EQ(a->released.size(), 3u);
    EXPECT_EQ(b->released.size(), 2u);
}

TEST_F(Events, StrayTouchEventsAreIgnored) {
    oneByOne(scene.get(), "s", true, true);
    input::touchMove(9, {1, 1});  // never went down
    input::touchUp(9, {1, 1});
    input::touchCancel(9);
    input::touchDown(1, {1, 1});
    input::touchDown(1, {2, 2});  // already down
    input::touchCancel(1);
    frames(1);
    // Of the six events only the first touch-down of id 1 and its cancel get through. Id 9 was
    // never down, and the second touch-down of id 1 leaves just a log line.
    EXPECT_EQ(journal, (std::vector<std::string>{"s began", "s cancelled"}));
    EXPECT_TRUE(dvtest::logContains("touch 1 is already down"));
}

TEST_F(Events, AListenerRemovedDuringDispatchHearsNoMore) {
    auto a = child(1), b = child(0);
    oneByOne(b.get(), "b", false, false);
    auto l = EventListenerTouchOneByOne::create();
    // a lies above b and so is asked first, and it returns false, so the touch would normally go
    // on to b. The test's own Ptr still holds b after the removal, so it is leaving the scene that
    // silences the listener, not the node's destruction.
    l->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("a began");
        b->removeFromParent();  // drops b and its listener mid-dispatch
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, a);
    input::touchDown(0, {1, 1});
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a began"}));
}

TEST_F(Events, WheelReachesWheelListeners) {
    auto n = child(0);
    Vec2 at;
    float steps = 0;
    auto l = EventListenerMouseWheel::create();
    l->onWheel = [&](Vec2 p, float s) { at = p, steps = s; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    input::wheel({30, 40}, 2);
    frames(1);
    EXPECT_EQ(at, Vec2(30, 40));
    EXPECT_EQ(steps, 2);
}

// An overlay's swallowing wheel listener with a hit test keeps the steps over it from what
// lies beneath and lets the others through; with no onWheel it only takes them.
TEST_F(Events, AnOverlayTakesTheWheelStepsOverItOnly) {
    auto below = child(0);
    auto overlay = child(1);
    std::vector<Vec2> heard;
    auto board = EventListenerMouseWheel::create();
    board->onWheel = [&](Vec2 p, float) { heard.push_back(p); };
    dispatcher()->addEventListenerWithSceneGraphPriority(board, below.get());
    auto bar = EventListenerMouseWheel::create();
    bar->setSwallowWheel(true);
    // The lower edge belongs to the overlay: y = 100 is covered and y = 99 is not.
    bar->covers = [](Vec2 p) { return p.y >= 100; };
    dispatcher()->addEventListenerWithSceneGraphPriority(bar, overlay.get());
    // The overlay takes the steps at 150 and 100, and those at 50 and 99 fall through to the board
    // in the order they were sent.
    for (Vec2 p : {Vec2(10, 150), Vec2(10, 50), Vec2(10, 100), Vec2(10, 99)}) input::wheel(p, 1);
    frames(1);
    EXPECT_EQ(heard, (std::vector<Vec2>{Vec2(10, 50), Vec2(10, 99)}));
}

}  // namespace
