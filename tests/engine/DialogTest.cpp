// The modal dialog: what it keeps from the scene beneath, its buttons and keys, its layout,
// and a look with missing pictures and fonts.
#include <optional>

#include "TestSupport.h"

using namespace dv;

namespace {

// Everything beneath the dialog that could hear input, counting what it hears.
struct Beneath {
    // `keys` counts presses and releases alike, so one whole key stroke adds 2. `allAtOnce` counts
    // calls of the began handler, not fingers.
    int oneByOne = 0, allAtOnce = 0, wheel = 0, keys = 0, item = 0;
};

// Each test runs over a scene whose listeners and button count what reaches them in `heard`, while
// the dialog's callback appends to `answers`. Comparing the two shows who got an input. `style` is
// filled in SetUp and may be changed by a test before it opens a dialog.
class Dialogs : public dvtest::EngineTest {
public:
    // The base set-up comes first. The flat colours written here are read back from a screenshot
    // in DrawsTheLookItIsGiven, so changing one means changing the thresholds there.
    void SetUp() override {
        EngineTest::SetUp();
        dvtest::writeSolidPng(assets + "/font.png", 64, 64, {255, 255, 255, 255});  // glyphs are blocks
        dvtest::writeSolidPng(assets + "/panel.png", 120, 120, {20, 90, 40, 255});
        dvtest::writeSolidPng(assets + "/yes.png", 60, 60, {40, 200, 40, 255});
        dvtest::writeSolidPng(assets + "/no.png", 60, 60, {200, 40, 40, 255});
        style.panelPicture = "panel.png";
        style.panelBorder = 30;
        style.titleFont = "font.fnt";
        style.textFont = "font.fnt";
        style.yesPicture = "yes.png";
        style.noPicture = "no.png";

        scene = Scene::create();
        auto layer = Layer::create();
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        auto one = EventListenerTouchOneByOne::create();
        // The counter is raised before the comparison, so this returns true and the listener
        // claims the touch.
        one->onTouchBegan = [this](Touch*, Event*) { return ++heard.oneByOne > 0; };
        dispatcher->addEventListenerWithSceneGraphPriority(one, layer.get());
        auto all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { ++heard.allAtOnce; };
        dispatcher->addEventListenerWithSceneGraphPriority(all, layer.get());
        auto wheel = EventListenerMouseWheel::create();
        wheel->onWheel = [this](Vec2, float) { ++heard.wheel; };
        dispatcher->addEventListenerWithSceneGraphPriority(wheel, layer.get());
        auto keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](int, Event*) { ++heard.keys; };
        keys->onKeyReleased = [this](int, Event*) { ++heard.keys; };
        dispatcher->addEventListenerWithSceneGraphPriority(keys, layer.get());
        // A button under the left half of the screen.
        auto under = LayerColor::create({0, 0, 80, 255}, 320, 1136);
        // With its anchor and its menu both at the origin, the item covers x from 0 to 320 over
        // the full height. A tap at (20, 20) therefore lands on it and one at (600, 600) misses
        // it. Its blue of 80 is also what the shading check samples.
        auto item = MenuItemSprite::create(under, nullptr, [this](Ref*) { ++heard.item; });
        item->setAnchorPoint({0, 0});
        auto menu = Menu::createWithArray({item});
        menu->setPosition(0, 0);
        layer->addChild(menu);
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }

    // Shows a dialog whose answers go to `answers`, then runs 30 frames so that positions and
    // pixels are read at rest and not in mid-animation. The pointer returned does not own the
    // dialog: a test that looks at it after it closed must hold a Ptr taken while it was open.
    Dialog* open(const DialogContent& content) {
        Dialog* d = Dialog::show(style, content, [this](bool yes) { answers.push_back(yes); });
        frames(30);  // past the pop-in
        return d;
    }
    static DialogContent question() {
        DialogContent c;
        // The fixture font has A, B and the space.
        c.title = "ABBA";
        c.message = "AB BA";
        c.yesCaption = "A";
        c.noCaption = "B";
        return c;
    }
    // Sets no captions, and a dialog without a caption for no has no such button: getNoButton() is
    // then null.
    static DialogContent notice() {
        DialogContent c;
        c.title = "BAAB";
        c.message = "BA AB";
        return c;
    }
    // The bounding box is in the parent's coordinates, so it is the parent that converts it. The
    // node must have a parent.
    static Vec2 centreOf(Node* node) {
        const Rect r = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace({r.getMidX(), r.getMidY()});
    }
    // Converts two opposite corners, so a scale on the way up is taken into account. The result is
    // a true box only while nothing above the node is rotated.
    static Rect worldBox(Node* node) {
        const Rect r = node->getBoundingBox();
        const Vec2 lo = node->getParent()->convertToWorldSpace(r.origin);
        const Vec2 hi = node->getParent()->convertToWorldSpace({r.getMaxX(), r.getMaxY()});
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    // The frame between press and release lets the press be handled on its own before the release
    // arrives. Id 7 keeps clear of the ids 0, 1 and 2 that tests press directly.
    void tap(Vec2 at) {
        input::touchDown(7, at);
        frames(1);
        input::touchUp(7, at);
        frames(1);
    }
    // Press and release are queued before the same frame, so a dialog closed by this key must also
    // keep the release from the scene.
    void key(int code) {
        input::keyPress(code);
        input::keyRelease(code);
        frames(1);
    }
    // A closed dialog has left the scene, so its parent tells open from closed. Null counts as not
    // shown.
    bool onScene(Dialog* d) const { return d && d->getParent() == scene.get(); }

    DialogStyle style;
    Ptr<Scene> scene;
    Beneath heard;
    std::vector<bool> answers;
};

TEST_F(Dialogs, NothingBeneathHearsTouchesWheelOrKeys) {
    Dialog* d = open(question());
    ASSERT_TRUE(onScene(d));
    Ptr<Dialog> keep(d);  // for the checks after it closed
    // Off the panel, on the panel, a second finger at once, a drag across the screen.
    tap({20, 20});
    tap(centreOf(d->getPanel()));
    // Two fingers are down at once and one of them moves, so the touches overlap in a way that
    // tap() cannot produce.
    input::touchDown(1, {600, 1100});
    input::touchDown(2, {40, 1100});
    input::touchMove(1, {300, 500});
    input::touchUp(1, {300, 500});
    input::touchUp(2, {40, 1100});
    input::wheel({320, 568}, 2);
    input::keyPress(KeyCode::MENU);
    input::keyRelease(KeyCode::MENU);
    frames(1);
    // The counters only ever go up, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(heard.oneByOne + heard.allAtOnce + heard.wheel + heard.keys + heard.item, 0);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(onScene(d));

    // Closed, the scene hears again.
    key(KeyCode::BACK);
    EXPECT_FALSE(onScene(d));
    tap({20, 20});
    tap({600, 600});
    input::wheel({320, 568}, 1);
    key(KeyCode::MENU);
    // Of the two taps, the one at (20, 20) goes to the button and the one at (600, 600) to the
    // touch listeners, which is why each count is 1 and not 2.
    EXPECT_EQ(heard.item, 1);
    EXPECT_EQ(heard.oneByOne, 1);
    EXPECT_EQ(heard.allAtOnce, 1);
    EXPECT_EQ(heard.wheel, 1);
    // Both come from the MENU stroke. The BACK stroke that closed the dialog adds nothing, neither
    // its press nor its release.
    EXPECT_EQ(heard.keys, 2);
}

TEST_F(Dialogs, ButtonsAndKeysAnswerOnceAndClose) {
    struct Case {
        const char* what;
        bool isQuestion;
        // The fixture is passed in because the table's lambdas capture nothing.
        std::function<void(Dialogs&, Dialog*)> act;
        bool yes;
    };
    const Case cases[] = {
        {"question: yes button", true, [](Dialogs& t, Dialog* d) { t.tap(centreOf(d->getYesButton())); }, true},
        {"question: no button", true, [](Dialogs& t, Dialog* d) { t.tap(centreOf(d->getNoButton())); }, false},
        {"question: Enter", true, [](Dialogs& t, Dialog*) { t.key(KeyCode::ENTER); }, true},
        {"question: Escape", true, [](Dialogs& t, Dialog*) { t.key(KeyCode::BACK); }, false},
        {"notice: OK button", false, [](Dialogs& t, Dialog* d) { t.tap(centreOf(d->getYesButton())); }, true},
        {"notice: Enter", false, [](Dialogs& t, Dialog*) { t.key(KeyCode::ENTER); }, true},
        {"notice: Escape", false, [](Dialogs& t, Dialog*) { t.key(KeyCode::BACK); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        Dialog* d = open(c.isQuestion ? question() : notice());
        ASSERT_TRUE(onScene(d));
        EXPECT_EQ(d->getNoButton() != nullptr, c.isQuestion);
        Ptr<Dialog> keep(d);
        // The pointer held just above keeps the dialog alive through its own closing, so the
        // checks that follow can still call it.
        c.act(*this, d);
        EXPECT_EQ(answers, std::vector<bool>{c.yes});
        EXPECT_FALSE(onScene(d));
        EXPECT_TRUE(d->isAnswered());
        d->answer(!c.yes);  // a second answer changes nothing
        key(KeyCode::ENTER);
        EXPECT_EQ(answers, std::vector<bool>{c.yes});
    }
    EXPECT_EQ(heard.oneByOne + heard.allAtOnce + heard.item, 0);
    // Seven cases with one Enter stroke each give 14. A closing key that leaked even its release
    // to the scene would push the count above that.
    EXPECT_EQ(heard.keys, 2 * 7);  // only the Enter pressed after each close
}

TEST_F(Dialogs, AButtonNeedsItsReleaseOnIt) {
    Dialog* d = open(question());
    const Vec2 yes = centreOf(d->getYesButton());
    input::touchDown(0, yes);
    frames(1);
    // The press began on the button, but the finger is 300 units higher when it lifts, which must
    // neither answer nor close the dialog.
    input::touchMove(0, {yes.x, yes.y + 300});
    input::touchUp(0, {yes.x, yes.y + 300});
    frames(1);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(onScene(d));
}

TEST_F(Dialogs, TheReleaseOfTheKeyThatOpenedItDoesNothing) {
    // The scene opens the question on the press of Escape, as a back key handler may.
    auto opener = EventListenerKeyboard::create();
    Dialog* d = nullptr;
    opener->onKeyPressed = [&](int code, Event*) {
        // The test for null lets the opener act once only, so the second BACK stroke below cannot
        // open another dialog.
        if (code == KeyCode::BACK && !d)
            d = Dialog::show(style, question(), [this](bool yes) { answers.push_back(yes); });
    };
    auto holder = Node::create();
    scene->addChild(holder);
    // The listener is tied to a node inside the running scene, as a game's own key handler would
    // be, and so lies beneath the dialog it opens.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(opener, holder.get());
    input::keyPress(KeyCode::BACK);
    frames(1);
    ASSERT_TRUE(onScene(d));
    // The dialog never saw the press that belongs to this release, so it must not take it for an
    // answer. Otherwise the key that opens it would close it at once.
    input::keyRelease(KeyCode::BACK);
    frames(1);
    EXPECT_TRUE(onScene(d));
    EXPECT_TRUE(answers.empty());
    key(KeyCode::BACK);  // a whole press of its own answers
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(Dialogs, ALaterDialogLiesAboveAndAnswersFirst) {
    Dialog* first = open(question());
    DialogContent second = notice();
    // Empty means not answered, which a plain bool could not tell from an answer of no. The
    // separate callback also keeps this answer out of `answers`, so the two dialogs cannot be
    // confused.
    std::optional<bool> secondAnswer;
    Dialog* top = Dialog::show(style, second, [&](bool yes) { secondAnswer = yes; });
    Ptr<Dialog> keepFirst(first), keepTop(top);
    frames(30);
    key(KeyCode::ENTER);
    EXPECT_EQ(secondAnswer, true);
    EXPECT_FALSE(onScene(top));
    EXPECT_TRUE(onScene(first));
    EXPECT_TRUE(answers.empty());
    // With the upper dialog gone, the keys reach the first one again, and its answer is the first
    // entry in `answers`.
    key(KeyCode::BACK);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(Dialogs, ItGoesWithItsScene) {
    Dialog* d = open(question());
    Ptr<Dialog> keep(d);
    Director::getInstance()->replaceScene(Scene::create());
    frames(2);
    // The parent would be no proof here: `scene` still holds the replaced scene, and the dialog
    // may still be its child. What counts is that it no longer runs, so the Enter below finds
    // nobody to answer.
    EXPECT_FALSE(d->isRunning());
    key(KeyCode::ENTER);
    EXPECT_TRUE(answers.empty());
}

TEST_F(Dialogs, WithoutARunningSceneNothingIsShown) {
    // A restart leaves the engine up with no scene run yet. The callback must stay silent too,
    // since a dialog never shown has no answer.
    stop();
    start();
    EXPECT_EQ(Dialog::show(style, notice(), [this](bool yes) { answers.push_back(yes); }), nullptr);
    EXPECT_TRUE(dvtest::logContains("no running scene"));
    EXPECT_TRUE(answers.empty());
}

TEST_F(Dialogs, PanelGrowsWithItsContentAndHoldsIt) {
    DialogContent board;
    board.title = "AB";
    // The first column widens from one letter to ten, so the rows test the width of the table as
    // well as its height.
    for (int i = 1; i <= 10; ++i) board.table.push_back({std::string(i, 'A'), "BB", "ABABAB"});
    DialogContent longText = notice();
    longText.message = "";
    for (int i = 0; i < 12; ++i) longText.message += "ABAB ";
    longText.message += "\nBA";  // at least four lines
    DialogContent shortText = notice();

    // Opens the dialog, checks its layout and returns the panel's height. The panel's width is
    // fixed by the style, so extra content can only show as height.
    auto heightOf = [&](const DialogContent& c) {
        Dialog* d = open(c);
        const Rect panel = worldBox(d->getPanel());
        const Size visible = Director::getInstance()->getVisibleSize();
        EXPECT_GE(panel.getMinY(), 0);
        EXPECT_LE(panel.getMaxY(), visible.height);
        EXPECT_NEAR(panel.size.width, style.panelWidth, 0.5f);
        // Every piece of the content lies inside the panel.
        std::function<void(Node*)> inside = [&](Node* n) {
            // Labels and menu items are measured whole and not entered; any other node is taken
            // for a container and searched. The half unit of slack absorbs rounding.
            for (auto& child : n->getChildren()) {
                if (dynamic_cast<Label*>(child.get()) || dynamic_cast<MenuItem*>(child.get())) {
                    const Rect box = worldBox(child.get());
                    EXPECT_GE(box.getMinX(), panel.getMinX() - 0.5f) << c.message;
                    EXPECT_LE(box.getMaxX(), panel.getMaxX() + 0.5f) << c.message;
                    EXPECT_GE(box.getMinY(), panel.getMinY() - 0.5f) << c.message;
                    EXPECT_LE(box.getMaxY(), panel.getMaxY() + 0.5f) << c.message;
                } else {
                    inside(child.get());
                }
            }
        };
        inside(d->getPanel());
        // Closes this dialog so that the next one does not open on top of it. The answer it adds
        // is not looked at.
        d->answer(false);
        return panel.size.height;
    };
    const float shortH = heightOf(shortText);
    // The long message has at least three lines more than the short one, and 3 * 30 asks for at
    // least 90 units of growth.
    EXPECT_GT(heightOf(longText), shortH + 3 * 30);
    EXPECT_GT(heightOf(board), shortH + 200);  // ten rows
}

TEST_F(Dialogs, DrawsTheLookItIsGiven) {
    Dialog* d = open(question());
    ASSERT_TRUE(rt->saveScreenshot(writable + "/question.png"));
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = dvtest::readPng(writable + "/question.png", w, h);
    ASSERT_FALSE(pixels.empty());
    // Design units to screenshot pixels, top row first.
    const float s = static_cast<float>(w) / 640.0f;
    // Design y runs upwards and picture rows run downwards, hence 1136 - y. In a screenshot 320
    // pixels wide the scale is 0.5, and the point (5, 5) reads column 2, row 565.
    auto at = [&](Vec2 p) {
        return dvtest::pixel(pixels, w, static_cast<int>(p.x * s), static_cast<int>((1136 - p.y) * s));
    };
    const Color4B yes = at(centreOf(d->getYesButton()));
    const Color4B no = at(centreOf(d->getNoButton()));
    // The button pictures hold 200 in their main channel and 40 in the others, so the limits of
    // 150 and 80 leave room for blending yet still tell the two apart.
    EXPECT_GT(yes.g, 150);
    EXPECT_LT(yes.r, 80);
    EXPECT_GT(no.r, 150);
    EXPECT_LT(no.g, 80);
    const Rect panel = worldBox(d->getPanel());
    // Ten units in from the left edge lies within the 30 of the panel's border, clear of text and
    // buttons.
    const Color4B face = at({panel.getMinX() + 10, panel.getMidY()});
    EXPECT_NEAR(face.g, 90, 4);  // the panel picture
    const Color4B shaded = at({5, 5});
    // The blue beneath is 80, so the result must fall between 10 and 40: clearly darker, but still
    // visible through the shade.
    EXPECT_LT(shaded.b, 80 * 0.5);  // the blue scene beneath, shaded
    EXPECT_GT(shaded.b, 10);
}

TEST_F(Dialogs, MissingPicturesAndFontsStillGiveAWorkingDialog) {
    style.panelPicture = "gone.png";
    style.yesPicture = "gone-yes.png";
    style.noPicture = "gone-no.png";
    style.textFont = "gone.ttf";
    style.titleFont = "gone.fnt";
    Dialog* d = open(question());
    ASSERT_TRUE(onScene(d));
    for (const char* file : {"gone.png", "gone-yes.png", "gone-no.png", "gone.ttf", "gone.fnt"})
        EXPECT_TRUE(dvtest::logContains(file)) << file;
    // A button whose picture is missing must still have a size, or the tap below would have
    // nothing to hit.
    EXPECT_GT(d->getNoButton()->getContentSize().width, 0);
    tap(centreOf(d->getNoButton()));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
