// The app's script language: parsing (with its errors) and what each command does.
#include <gtest/gtest.h>

#include "ScriptRunner.h"
#include "dv/dv.h"

using dravolin::app::parseScript;
using dravolin::app::runScript;
using dravolin::app::ScriptCommand;
using K = ScriptCommand::Kind;

namespace {

// Checks the script language from both ends. Two tests hand text to parseScript and look at the
// commands or the error it gives back; the other two pass parsed commands to runScript on a small
// dv::Runtime and look at what came out of it. What came out is read from the Director's frame
// counter, the touch and key listeners and the application hooks. The Runtime is made before the
// Director, the scenes or the listeners are used.
TEST(Script, ParsesEveryCommandAndRoundsWaitsToFrames) {
    std::vector<ScriptCommand> c;
    std::string err;
    ASSERT_TRUE(
        parseScript("# comment\n\nwait 0.8\nwait 0.01  # trailing comment\nframes 3\ntap 10 20.5\n"
                    "down 1 1 2\nmove 1 3 4\nup 1 5 6\ncancel 2\nkey back\nbackground\nforeground\n"
                    "shot out.png\nquit\n",
                    "s.txt", c, err))
        << err;
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0].kind, K::Frames);
    // At 60 frames a second 0.8 s is 48 frames; the 0.01 s below is only 0.6 of a frame and still
    // gives 1, not 0.
    EXPECT_EQ(c[0].count, 48);
    EXPECT_EQ(c[1].count, 1);
    EXPECT_EQ(c[2].count, 3);
    EXPECT_EQ(c[3].kind, K::Tap);
    EXPECT_EQ(c[3].y, 20.5f);
    EXPECT_EQ(c[4].kind, K::Down);
    EXPECT_EQ(c[4].id, 1);
    EXPECT_EQ(c[7].kind, K::Cancel);
    EXPECT_EQ(c[8].kind, K::Key);
    EXPECT_EQ(c[8].id, dv::KeyCode::BACK);
    EXPECT_EQ(c[11].file, "out.png");
    EXPECT_EQ(c[12].kind, K::Quit);
    EXPECT_EQ(c[12].line, 15);
}

TEST(Script, AMalformedLineIsReportedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* says;
    };
    for (auto c : {Case{"wait", "wait SECONDS"}, Case{"wait -1", "wait SECONDS"}, Case{"wait nan", "wait"},
                   Case{"wait 1s", "wait"}, Case{"frames 1.5", "frames N"}, Case{"frames -2", "frames N"},
                   Case{"tap 1", "tap X Y"}, Case{"tap 1 2 3", "tap X Y"}, Case{"down -1 2 3", "down ID"},
                   Case{"move x 2 3", "move ID"}, Case{"cancel", "cancel ID"}, Case{"key menu", "key back"},
                   Case{"quit now", "no arguments"}, Case{"shot", "shot FILE"}, Case{"jump 1", "unknown command"}}) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptCommand> out;
        std::string err;
        // The bad line comes second, after a valid one, so the expected 2 shows that lines are
        // really counted.
        EXPECT_FALSE(parseScript(std::string("wait 1\n") + c.line + "\n", "dir/s.txt", out, err));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(err.rfind("dir/s.txt:2: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    std::vector<ScriptCommand> out;
    std::string err;
    EXPECT_FALSE(dravolin::app::loadScript("/no/such/script", out, err));
    EXPECT_NE(err.find("/no/such/script"), std::string::npos);
}

// Records the order of the hooks and stops and starts the Director's animation in them. The frame
// count expected in the next test rests on this: with the animation stopped, the script's frames
// advance nothing.
struct Hooks : dv::Application {
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        dv::Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        dv::Director::getInstance()->startAnimation();
    }
};

TEST(Script, CommandsDriveTouchesKeysHooksAndFrames) {
    dv::RuntimeConfig cfg;
    cfg.widthPx = 64;
    cfg.heightPx = 114;
    cfg.designWidth = 640;
    cfg.designHeight = 1136;
    dv::Runtime rt(cfg);
    ASSERT_TRUE(rt.ok());
    Hooks app;
    rt.setApplication(&app);
    auto scene = dv::Scene::create();
    std::vector<std::string> seen;
    auto* d = dv::Director::getInstance();
    auto touch = dv::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](dv::Touch* t, dv::Event*) {
        // The frame number is kept with each touch, so the list tells when an event arrived as
        // well as in what order.
        seen.push_back("down " + std::to_string(t->getId()) + " @" + std::to_string(d->getFrameCount()));
        return true;
    };
    touch->onTouchEnded = [&](dv::Touch* t, dv::Event*) {
        seen.push_back("up " + std::to_string(t->getId()) + " @" + std::to_string(d->getFrameCount()));
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
    auto keys = dv::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](int code, dv::Event*) { seen.push_back("key " + std::to_string(code)); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    d->runWithScene(scene);

    std::vector<ScriptCommand> c;
    std::string err;
    ASSERT_TRUE(parseScript("frames 1\ntap 5 5\nbackground\nwait 1\nforeground\nkey back\nkey enter\n", "s", c, err));
    EXPECT_EQ(runScript(rt, c), 0);
    // The tap's down is seen in its own frame; the second in the background advances
    // nothing, so its up waits for the next frame that runs, the one the end of the
    // script adds for input given on the last lines (with the back key).
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0 @2", "up 0 @3", "key 6", "key 35"}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    // One frame for "frames 1", one for the tap's down and the closing one; the 60 frames of "wait
    // 1" fall in the background and add nothing.
    EXPECT_EQ(d->getFrameCount(), 3u);
}

TEST(Script, QuitAndTheGamesOwnEndStopTheRun) {
    dv::RuntimeConfig cfg;
    cfg.widthPx = 64;
    cfg.heightPx = 114;
    cfg.designWidth = 640;
    cfg.designHeight = 1136;
    dv::Runtime rt(cfg);
    dv::Director::getInstance()->runWithScene(dv::Scene::create());
    std::vector<ScriptCommand> c;
    std::string err;
    ASSERT_TRUE(parseScript("frames 2\nquit\nframes 100\n", "s", c, err));
    EXPECT_EQ(runScript(rt, c), 0);
    // The 100 frames after quit are not run, or this would be 102.
    EXPECT_EQ(dv::Director::getInstance()->getFrameCount(), 2u);
    dv::Director::getInstance()->popScene();  // the last scene: the game ends itself
    ASSERT_TRUE(parseScript("frames 100\n", "s", c, err));
    EXPECT_EQ(runScript(rt, c), 0);
    // The counter goes on from the 2 of the first run, so just one of the hundred frames ran
    // before the ended game stopped the script. That still counts as success, status 0.
    EXPECT_EQ(dv::Director::getInstance()->getFrameCount(), 3u);
}

}  // namespace
