// The engine core's start and shutdown, and what window loops share: the touch ids of the
// pointers and the refusal of a start without a design resolution.
#include "TestSupport.h"

#include "dv/Backend.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

class Core : public EngineTest {};

TEST_F(Core, PointersGetTheSmallestFreeTouchIdAndLeavingCancelsWhatIsHeld) {
    auto scene = Scene::create();
    std::vector<std::string> seen;
    auto l = EventListenerTouchAllAtOnce::create();
    auto note = [&seen](const char* what, const std::vector<Touch*>& t) {
        seen.push_back(std::string(what) + " " + std::to_string(t[0]->getId()));
    };
    l->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { note("down", t); };
    l->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { note("up", t); };
    l->onTouchesCancelled = [&](const std::vector<Touch*>& t, Event*) { note("cancel", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    Director::getInstance()->runWithScene(scene);
    frames(1);

    TouchTracker& t = rt->touches();
    t.fingerDown(700, {1, 1});
    t.fingerDown(900, {2, 2});
    t.fingerUp(700, {1, 1});
    t.fingerDown(800, {3, 3});  // takes id 1 again
    t.mouseMove({4, 4});        // no button held: nothing
    t.mouseDown({4, 4});
    t.fingerUp(555, {5, 5});  // never went down: nothing
    frames(1);
    rt->enterBackground();  // the window goes away: what is held is cancelled
    rt->enterForeground();
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1", "down 2", "up 1", "down 1", "down 0", "cancel 0", "cancel 1",
                                              "cancel 2"}));
}

TEST_F(Core, AStartWithoutADesignResolutionIsRefusedAndSaysWhy) {
    stop();
    RuntimeConfig c;
    c.headless = true;
    c.widthPx = 64;
    c.heightPx = 114;
    Runtime bare(c);
    EXPECT_FALSE(bare.ok());
    EXPECT_TRUE(dvtest::logContains("no design resolution"));
}

TEST_F(Core, TheTextButtonFontComesFromTheConfigurationAndComesBackAtTheNextStart) {
    stop();
    RuntimeConfig c;
    c.headless = true;
    c.designWidth = 640;
    c.designHeight = 1136;
    c.textButtonFont = "buttons.ttf";
    c.textButtonFontSize = 20;
    {
        Runtime one(c);
        ASSERT_TRUE(one.ok());
        EXPECT_EQ(MenuItemFont::getFontName(), "buttons.ttf");
        EXPECT_EQ(MenuItemFont::getFontSize(), 20);
        MenuItemFont::setFontName("other.ttf");
        EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(640, 1136));  // frame = design size
    }
    c.textButtonFont.clear();
    Runtime two(c);
    EXPECT_EQ(MenuItemFont::getFontName(), "");  // the engine has no font of its own
}

}  // namespace
