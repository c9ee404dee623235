// The scene stack, transitions, the graph's order and lookups, the frame step.
#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

// A scene that records its enter/exit calls.
class ProbeScene : public Scene {
public:
    // Construction has two phases, init() first and then the probe's own fields, so name and
    // journal are set before the scene can enter. The journal is borrowed, not owned: it must live
    // as long as the scene can still exit, because onExit writes through it unchecked.
    static Ptr<ProbeScene> make(std::string n, std::vector<std::string>* journal) {
        Ptr<ProbeScene> s(new ProbeScene());
        s->init();
        s->name = std::move(n);
        s->journal = journal;
        return s;
    }
    // The base class enters first and the journal line follows; onExit mirrors this by writing its
    // line before the base class exits.
    void onEnter() override {
        Scene::onEnter();
        journal->push_back("enter " + name);
    }
    void onExit() override {
        journal->push_back("exit " + name);
        Scene::onExit();
    }
    std::string name;
    std::vector<std::string>* journal = nullptr;
};

class SceneStack : public EngineTest {
protected:
    std::vector<std::string> j;  // outlives the runtime's teardown, which exits the scenes
};

TEST_F(SceneStack, PushPopReplaceTakeEffectAtTheNextStep) {
    auto* d = Director::getInstance();
    auto a = ProbeScene::make("a", &j), b = ProbeScene::make("b", &j), c = ProbeScene::make("c", &j);
    d->runWithScene(a);
    EXPECT_EQ(d->getRunningScene(), nullptr);  // not before the next step
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a.get());
    d->pushScene(b);
    EXPECT_EQ(d->getRunningScene(), a.get());
    frames(1);
    EXPECT_EQ(d->getRunningScene(), b.get());
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    EXPECT_FALSE(a->isRunning());
    // Replacing swaps only the top entry, so a stays underneath, the size remains 2 and the later
    // pop returns to a.
    d->replaceScene(c);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), c.get());
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    d->popScene();
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a.get());
    EXPECT_TRUE(a->isRunning());
    // In each switch the outgoing scene exits before the incoming one enters. A scene that is
    // popped back to enters a second time, hence the closing "enter a".
    EXPECT_EQ(j, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter c", "exit c", "enter a"}));
    EXPECT_FALSE(d->isEnded());
    d->popScene();  // the last scene: the main loop ends
    frames(1);
    EXPECT_TRUE(d->isEnded());
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(SceneStack, FadeSwitchesScenesAtItsMidpointAndEndsAfterItsDuration) {
    auto* d = Director::getInstance();
    auto a = ProbeScene::make("a", &j), b = ProbeScene::make("b", &j);
    d->runWithScene(a);
    frames(1);
    d->pushScene(TransitionFade::create(0.5f, b));
    // 0.5 s = 30 frames: out for 15, the new scene in front from the 15th on.
    for (int f = 1; f <= 30; ++f) {
        frames(1);
        SCOPED_TRACE("frame " + std::to_string(f));
        // Frame 14 still reports a and frame 15 reports b. The transition flag stays set through
        // frame 29 and is clear once frame 30 has run.
        EXPECT_EQ(d->getRunningScene(), f < 15 ? a.get() : b.get());
        EXPECT_EQ(d->isInTransition(), f < 30);
    }
    // b enters once, at the midpoint, and is not entered again when the fade finishes. The fade
    // leaves no stack entry of its own: only a and b are counted.
    EXPECT_EQ(j, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    // Popping shows the earlier scene again, unchanged.
    d->popScene();
    // The fade belonged to the push alone, so one frame is enough for this pop.
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a.get());
}

TEST_F(SceneStack, FadeGoesThroughBlack) {
    auto* d = Director::getInstance();
    auto a = Scene::create();
    a->addChild(LayerColor::create({255, 255, 255, 255}));
    auto b = Scene::create();
    b->addChild(LayerColor::create({0, 0, 255, 255}));
    d->runWithScene(a);
    frames(1);
    d->replaceScene(TransitionFade::create(0.5f, b));
    // Saves the current picture, reads it back and returns its middle pixel. It uses ADD_FAILURE
    // because a fatal ASSERT cannot be used in a lambda that returns a value. Alpha is forced to
    // 255 so that only the colour channels matter.
    auto centre = [&] {
        EXPECT_TRUE(rt->saveScreenshot(writable + "/f.png"));
        int w, h;
        std::vector<uint8_t> shot = dvtest::readPng(writable + "/f.png", w, h);
        if (shot.empty()) {
            ADD_FAILURE() << "f.png does not read";
            return Color4B{};
        }
        Color4B c = dvtest::pixel(shot, w, w / 2, h / 2);
        c.a = 255;
        return c;
    };
    // 7 of the 15 fade-out frames is about 0.47 of the way to black, which leaves white at about
    // 255 x 0.53 = 136, inside the accepted 116 to 140. Equal red and blue also show that the blue
    // scene is not visible yet.
    frames(7);  // a quarter: white half covered
    Color4B q = centre();
    EXPECT_NEAR(q.r, 128, 12);
    EXPECT_NEAR(q.b, 128, 12);
    // 7 + 8 = 15 frames. The sum may reach 3, which leaves one step of rounding per channel.
    frames(8);  // the midpoint: black
    Color4B m = centre();
    EXPECT_LE(m.r + m.g + m.b, 3);
    frames(15);  // done: blue
    Color4B e = centre();
    EXPECT_EQ(e.r, 0);
    EXPECT_EQ(e.b, 255);
}

TEST_F(SceneStack, NoInputReachesScenesDuringATransition) {
    auto* d = Director::getInstance();
    auto a = Scene::create(), b = Scene::create();
    int touches = 0;
    // Both scenes get a listener that feeds the same counter, so a touch that reached either the
    // outgoing or the incoming scene would show.
    for (auto* s : {a.get(), b.get()}) {
        auto l = EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then returns true, which claims it.
        l->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s);
    }
    d->runWithScene(a);
    frames(1);
    d->replaceScene(TransitionFade::create(0.5f, b));
    frames(2);
    input::touchDown(0, {10, 10});
    input::touchUp(0, {10, 10});
    frames(1);
    EXPECT_EQ(touches, 0);
    // 3 + 30 = 33 frames have passed since the replacement, more than the fade's 30. The count of
    // 1 below also proves that the earlier touch was dropped and not delivered late.
    frames(30);
    input::touchDown(0, {10, 10});
    frames(1);
    EXPECT_EQ(touches, 1);
}

TEST_F(SceneStack, StoppedAnimationFreezesTheWorld) {
    auto* d = Director::getInstance();
    auto s = Scene::create();
    auto n = Node::create();
    s->addChild(n);
    d->runWithScene(s);
    frames(1);
    n->runAction(MoveTo::create(0.5f, {100, 0}));
    d->stopAnimation();
    // 60 frames are twice the action's length, so a world that still ran would have reached x =
    // 100. The frame count stays at the single frame run before the stop.
    frames(60);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(d->getFrameCount(), 1u);
    d->startAnimation();
    // 30 frames at 1/60 s make exactly the 0.5 s of the move, so the time spent stopped is neither
    // counted nor caught up.
    frames(30);
    EXPECT_EQ(n->getPositionX(), 100);
}

// --- the graph --------------------------------------------------------------------------
using Graph = EngineTest;

TEST_F(Graph, ChildrenSortByZThenArrivalAndLookUpByNameAndTag) {
    auto root = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create(), e = Node::create();
    root->addChild(a, 2, "a");
    root->addChild(b, -1, 7);
    root->addChild(c, 2, "c");
    root->addChild(e);  // z 0
    std::vector<Node*> order;
    for (auto& k : root->getChildren()) order.push_back(k.get());
    // By z this is b (-1), e (0), then a and c, which tie at 2 and keep the order in which they
    // were added.
    EXPECT_EQ(order, (std::vector<Node*>{b.get(), e.get(), a.get(), c.get()}));
    // The new z shows in getChildren() at once, with no frame in between.
    a->setLocalZOrder(3);
    EXPECT_EQ(root->getChildren().back().get(), a.get());
    EXPECT_EQ(root->getChildByName("c"), c.get());
    EXPECT_EQ(root->getChildByTag(7), b.get());
    EXPECT_EQ(root->getChildByName("zzz"), nullptr);
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    EXPECT_EQ(root->getChildByName<Sprite>("c"), nullptr);  // not a sprite
}

TEST_F(Graph, NegativeZDrawsUnderTheParent) {
    auto* d = Director::getInstance();
    auto s = Scene::create();
    auto top = LayerColor::create({255, 0, 0, 255}, 100, 100);
    auto under = LayerColor::create({0, 255, 0, 255}, 100, 100);
    auto over = LayerColor::create({0, 0, 255, 255}, 50, 50);
    top->addChild(under, -1);
    top->addChild(over, 1);
    s->addChild(top);
    d->runWithScene(s);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/z.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/z.png", w, h);
    ASSERT_FALSE(shot.empty());
    auto at = [&](float x, float y) {  // design units -> pixels (0.5 px per unit)
        // Design y grows upwards but the picture's rows start at the top, so y is flipped. In the
        // 320 x 568 frame, (75, 75) becomes column 37, row 568 - 1 - 37 = 530.
        Color4B c = dvtest::pixel(shot, w, static_cast<int>(x / 2), h - 1 - static_cast<int>(y / 2));
        c.a = 255;
        return c;
    };
    // (75, 75) lies outside the 50 x 50 blue child, where only the red parent and the green child
    // overlap.
    EXPECT_EQ(at(75, 75), (Color4B{255, 0, 0, 255}));  // the parent over its z -1 child
    EXPECT_EQ(at(20, 20), (Color4B{0, 0, 255, 255}));  // the z 1 child over the parent
}

TEST_F(Graph, PositionPlacesTheAnchorAndLayersScaleAboutTheirCentre) {
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setPosition(200, 300);  // anchor (0.5, 0.5)
    Rect r = n->getBoundingBox();
    EXPECT_FLOAT_EQ(r.origin.x, 150);
    EXPECT_FLOAT_EQ(r.origin.y, 275);
    // The anchor point stays at x = 200 while the width doubles to 200, so the left edge moves to
    // 200 - 100 = 100.
    n->setScale(2);
    r = n->getBoundingBox();
    EXPECT_FLOAT_EQ(r.origin.x, 100);
    EXPECT_FLOAT_EQ(r.size.width, 200);

    auto layer = Layer::create();  // 640 x 1136, its position is its lower-left corner
    layer->setPosition(10, 20);
    EXPECT_FLOAT_EQ(layer->getBoundingBox().origin.x, 10);
    EXPECT_FLOAT_EQ(layer->getBoundingBox().origin.y, 20);
    layer->setPosition(0, 0);
    // The centre (320, 568) is the fixed point of the scaling, so the left edge moves to 320 - 0.9
    // x 320 = 32.
    layer->setScale(0.9f);
    Vec2 centre = layer->convertToWorldSpace({320, 568});
    EXPECT_NEAR(centre.x, 320, 1e-3);
    EXPECT_NEAR(centre.y, 568, 1e-3);
    Vec2 corner = layer->convertToWorldSpace({0, 0});
    EXPECT_NEAR(corner.x, 32, 1e-3);
    layer->setAnchorPoint({0, 0});  // scales about its lower-left corner now
    EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).x, 0, 1e-3);
    // The inverse mapping divides by the scale: 90 / 0.9 = 100.
    EXPECT_NEAR(layer->convertToNodeSpace({90, 90}).x, 100, 1e-3);
}

TEST_F(Graph, RemovingWithCleanupStopsActionsUpdatesAndListeners) {
    auto* d = Director::getInstance();
    auto s = Scene::create();
    struct Ticker : Node {
        int ticks = 0;
        void update(float) override { ++ticks; }
    };
    Ptr<Ticker> t(new Ticker());
    auto child = Node::create();
    t->addChild(child);
    s->addChild(t);
    t->scheduleUpdate();
    child->runAction(MoveBy::create(1, {10, 0}));
    auto l = EventListenerTouchOneByOne::create();
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, child);
    d->runWithScene(s);
    frames(3);
    EXPECT_EQ(t->ticks, 3);  // the scene enters at the start of frame 1 and updates in it
    size_t listeners = d->getEventDispatcher()->getListenerCount();
    // Only t is removed, yet the action and the listener belong to its child, so the cleanup must
    // go down the whole subtree. The local pointers keep both nodes alive for the checks that
    // follow.
    t->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(d->getEventDispatcher()->getListenerCount(), listeners - 1);
    frames(3);
    EXPECT_EQ(t->ticks, 3);
    EXPECT_FALSE(t->isRunning());
}

TEST_F(Graph, OpacityCascadesOnlyWhereEnabled) {
    auto parent = Node::create(), child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply: 128 x 128 / 255 is about 64.25, shown as 64. Each change is
    // visible without running a frame.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

}  // namespace
