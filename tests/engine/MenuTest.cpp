// Menus: ordinary touch handling, disabled items, the flexible mode driven by an owner.
#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

class Menus : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dvtest::writeSolidPng(assets + "/item.png", 100, 100, {200, 50, 50, 255});
        dvtest::writeSolidPng(assets + "/item_off.png", 100, 100, {60, 60, 60, 255});
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    // Two 100 x 100 items centred at (200, 200) and (400, 200).
    Ptr<Menu> makeMenu() {
        auto cb = [this](Ref* sender) { activated.push_back(static_cast<Node*>(sender)->getTag()); };
        auto a = MenuItemImage::create("item.png", "item.png", "item_off.png", cb);
        auto b = MenuItemSprite::create(Sprite::create("item.png"), nullptr, cb);
        a->setPosition(200, 200);
        a->setTag(1);
        b->setPosition(400, 200);
        b->setTag(2);
        auto m = Menu::createWithArray({a, b});
        m->setPosition(0, 0);
        return m;
    }
    void touch(int phase, Vec2 p) {
        if (phase == 0) input::touchDown(0, p);
        if (phase == 1) input::touchMove(0, p);
        if (phase == 2) input::touchUp(0, p);
        frames(1);
    }
    Ptr<Scene> scene;
    std::vector<int> activated;
};

TEST_F(Menus, ATapActivatesTheItemUnderTheTouchAndSwallowsIt) {
    auto m = makeMenu();
    scene->addChild(m, 1);
    int sceneSaw = 0;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { return ++sceneSaw, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    touch(0, {190, 210});
    EXPECT_EQ(m->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_TRUE(m->getSelectedItem()->isSelected());
    touch(1, {395, 200});  // moving selects what is under the touch
    EXPECT_EQ(m->getSelectedItem()->getTag(), 2);
    touch(2, {395, 200});
    EXPECT_EQ(activated, (std::vector<int>{2}));
    EXPECT_EQ(m->getState(), Menu::State::WAITING);
    EXPECT_EQ(sceneSaw, 0);  // swallowed
    touch(0, {300, 500});    // misses every item: not claimed
    touch(2, {300, 500});
    EXPECT_EQ(sceneSaw, 1);
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(Menus, DisabledItemsShowTheirDisabledImageAndNeverActivate) {
    auto m = makeMenu();
    scene->addChild(m, 1);
    auto* a = static_cast<MenuItemSprite*>(m->getChildByTag(1));
    a->setEnabled(false);
    a->setOpacity(128);
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(a->getDisabledImage()->isVisible());
    EXPECT_EQ(a->getNormalImage()->getDisplayedOpacity(), 128);  // items cascade opacity
    touch(0, {200, 200});
    touch(2, {200, 200});
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(m->getState(), Menu::State::WAITING);
}

TEST_F(Menus, FlexibleModeSelectsLeavesTheTouchAndWaitsForItsOwner) {
    auto m = makeMenu();
    m->setFlexibleMode(true);
    scene->addChild(m, 1);
    // The owner: a listener drawn under the menu that claims every touch and passes the
    // end or cancel in, as a level list does.
    bool cancelOnEnd = false;
    std::vector<std::string> owner;
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch*, Event*) { return owner.push_back("began"), true; };
    l->onTouchMoved = [&](Touch*, Event*) { owner.push_back("moved"); };
    l->onTouchEnded = [&](Touch* t, Event* e) {
        owner.push_back("ended");
        if (cancelOnEnd)
            m->onTouchCancelled(t, e);
        else
            m->onTouchEnded(t, e);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);

    touch(0, {200, 200});
    EXPECT_EQ(m->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_EQ(m->getSelectedItem()->getTag(), 1);
    EXPECT_EQ(owner, (std::vector<std::string>{"began"}));  // the menu left it unclaimed
    touch(1, {400, 200});                                   // the menu hears no moves: the selection stays
    EXPECT_EQ(m->getSelectedItem()->getTag(), 1);
    // A second touch-down while tracking is refused.
    Touch other;
    other.setTouchInfo(5, {400, 200});
    EXPECT_FALSE(m->onTouchBegan(&other, nullptr));
    EXPECT_EQ(m->getSelectedItem()->getTag(), 1);
    touch(2, {600, 900});  // lifted anywhere: the owner's touch-up activates
    EXPECT_EQ(activated, (std::vector<int>{1}));
    EXPECT_EQ(m->getState(), Menu::State::WAITING);
    EXPECT_FALSE(static_cast<MenuItem*>(m->getChildByTag(1))->isSelected());

    cancelOnEnd = true;
    touch(0, {400, 200});
    touch(2, {400, 200});
    EXPECT_EQ(activated.size(), 1u);  // cancelled: nothing
    EXPECT_EQ(m->getState(), Menu::State::WAITING);

    touch(0, {10, 10});  // outside the items: nothing selected, still waiting
    EXPECT_EQ(m->getState(), Menu::State::WAITING);
    touch(2, {10, 10});
}

TEST_F(Menus, ACallbackMayRebuildTheMenu) {
    auto m = makeMenu();
    scene->addChild(m, 1);
    auto* item = static_cast<MenuItem*>(m->getChildByTag(2));
    item->setCallback([&](Ref*) {
        m->removeAllChildren();
        m->removeFromParent();
        activated.push_back(99);
    });
    touch(0, {400, 200});
    touch(2, {400, 200});
    EXPECT_EQ(activated, (std::vector<int>{99}));
}

TEST_F(Menus, TextItemsUseTheEngineWideFont) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // fonts-dejavu-core is a build dependency (the configure checks for it).
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(font)) << "no DejaVu font at " << font << " (fonts-dejavu-core)";
    MenuItemFont::setFontName(font);
    MenuItemFont::setFontSize(40);
    auto item = MenuItemFont::create("Play", [](Ref*) {});
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->getContentSize().width, 40);
    EXPECT_NEAR(item->getContentSize().height, 48, 8);
    // A missing font still gives an item (with a log line), never a crash.
    MenuItemFont::setFontName("nope.ttf");
    EXPECT_NE(MenuItemFont::create("x", nullptr), nullptr);
    EXPECT_TRUE(dvtest::logContains("nope.ttf"));
}

TEST_F(Menus, AMissingPictureGivesNoItemAndOneLogLine) {
    EXPECT_EQ(MenuItemImage::create("missing.png", "missing.png", nullptr), nullptr);
    EXPECT_TRUE(dvtest::logContains("missing.png"));
}

}  // namespace
