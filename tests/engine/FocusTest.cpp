// Keyboard focus and the accessible tree: a focus group's order, keys, ring and keyboard
// mode; the one focus shared with a dialog; what an observer hears and what it can do.
#include <map>

#include "TestSupport.h"

using namespace dv;

namespace {

// A scene with a menu of items laid out as a grid of `columns` (100 units apart, row 0 on
// top) in one focus group, ids "a", "b", ...; each press is counted by id.
class Focus : public dvtest::EngineTest {
public:
    void build(int count, int columns) {
        scene = Scene::create();
        menu = Menu::create();
        group = FocusGroup::create();
        for (int i = 0; i < count; ++i) {
            const std::string id(1, static_cast<char>('a' + i));
            auto face = Node::create();
            face->setContentSize(Size(60, 60));
            auto item = MenuItemSprite::create(face, nullptr, [this, id](Ref*) { ++pressed[id]; });
            item->setPosition(100.0f + 100.0f * static_cast<float>(i % columns),
                              900.0f - 100.0f * static_cast<float>(i / columns));
            menu->addItem(item);
            items.push_back(item.get());
            group->addItem(item.get(), id, "Item " + id);
        }
        scene->addChild(menu);
        scene->addChild(group);
        Director::getInstance()->runWithScene(scene);
        frames(2);
    }
    void key(int code) {
        input::key(code);
        frames(1);
    }
    // The ring is the menu's child above the items; where it is tells which item it marks.
    Node* ring() const {
        for (auto& child : menu->getChildren())
            if (!dynamic_cast<MenuItem*>(child.get())) return child.get();
        return nullptr;
    }
    std::string ringOn() const {
        Node* r = ring();
        if (!r) return "-";
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->getPosition() == r->getPosition()) return std::string(1, static_cast<char>('a' + i));
        return "?";
    }

    Ptr<Scene> scene;
    Ptr<Menu> menu;
    Ptr<FocusGroup> group;
    std::vector<MenuItem*> items;
    std::map<std::string, int> pressed;
};

TEST_F(Focus, KeysMoveOneRingInTheGivenOrderAndPressTheFocusedItem) {
    build(3, 3);
    EXPECT_EQ(ringOn(), "-");  // no key yet: nothing drawn
    EXPECT_FALSE(focus::isKeyboardMode());
    struct Step {
        int key;
        const char* ringOn;
    };
    // The first key only shows the focus; Tab and Shift+Tab go round; the arrows follow
    // the screen, and past the last item in their direction act as Tab / Shift+Tab.
    const Step steps[] = {{KeyCode::TAB, "a"},     {KeyCode::TAB, "b"},   {KeyCode::TAB, "c"},   {KeyCode::TAB, "a"},
                          {KeyCode::BACKTAB, "c"}, {KeyCode::LEFT, "b"},  {KeyCode::RIGHT, "c"}, {KeyCode::RIGHT, "a"},
                          {KeyCode::UP, "c"},      {KeyCode::ENTER, "c"}, {KeyCode::SPACE, "c"}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(ringOn(), s.ringOn) << "after key " << s.key;
    }
    EXPECT_EQ(pressed["c"], 2);
    EXPECT_EQ(pressed["a"] + pressed["b"], 0);
    EXPECT_TRUE(focus::isKeyboardMode());
    EXPECT_EQ(group->focusedId(), "c");
}

TEST_F(Focus, ArrowsGoToTheNearestItemTheirWay) {
    build(4, 2);         // a b / c d
    key(KeyCode::DOWN);  // shows a
    const std::pair<int, const char*> steps[] = {
        {KeyCode::DOWN, "c"}, {KeyCode::RIGHT, "d"}, {KeyCode::UP, "b"}, {KeyCode::LEFT, "a"}};
    for (auto [code, expected] : steps) {
        key(code);
        EXPECT_EQ(ringOn(), expected);
    }
}

TEST_F(Focus, ATouchHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    build(3, 3);
    key(KeyCode::TAB);
    key(KeyCode::TAB);
    ASSERT_EQ(ringOn(), "b");
    input::touchDown(0, {600, 100});
    input::touchUp(0, {600, 100});
    frames(1);
    EXPECT_EQ(ringOn(), "-");
    EXPECT_FALSE(focus::isKeyboardMode());
    key(KeyCode::TAB);
    EXPECT_EQ(ringOn(), "b");
    EXPECT_EQ(pressed.size(), 0u);
}

TEST_F(Focus, HiddenItemsAreSkippedAndAPressFunctionRunsForADisabledItem) {
    build(3, 3);
    items[1]->setVisible(false);
    items[2]->setEnabled(false);
    int disabledPresses = 0;
    group->clear();
    group->addItem(items[0], "a", "A");
    group->addItem(items[1], "b", "B");
    group->addItem(items[2], "c", "C, locked", [&] { ++disabledPresses; });
    key(KeyCode::TAB);
    key(KeyCode::TAB);
    EXPECT_EQ(ringOn(), "c");
    key(KeyCode::ENTER);
    EXPECT_EQ(disabledPresses, 1);
    EXPECT_EQ(pressed["c"], 0);
}

TEST_F(Focus, ADialogTakesTheFocusAndGivesItBack) {
    build(2, 2);
    key(KeyCode::TAB);
    key(KeyCode::TAB);
    ASSERT_EQ(ringOn(), "b");
    DialogContent content;
    content.title = "Quit";
    content.yesCaption = "Yes";
    content.noCaption = "No";
    std::optional<bool> answer;
    Dialog* dialog = Dialog::show(DialogStyle{}, content, [&](bool yes) { answer = yes; });
    ASSERT_NE(dialog, nullptr);
    frames(1);
    // Opened in keyboard mode: the ring is on the default answer at once.
    EXPECT_TRUE(dialog->getFocusGroup()->isFocusShown());
    EXPECT_EQ(dialog->getFocusGroup()->focusedId(), "dialog-yes");
    EXPECT_EQ(ringOn(), "-");
    key(KeyCode::LEFT);
    EXPECT_EQ(dialog->getFocusGroup()->focusedId(), "dialog-no");
    key(KeyCode::SPACE);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    frames(1);
    EXPECT_TRUE(group->ownsFocus());
    EXPECT_EQ(ringOn(), "b");
    EXPECT_EQ(pressed.size(), 0u);  // the dialog's keys went nowhere else
}

TEST_F(Focus, AnObserverHearsTheTreeWhenItChangesAndCanFocusAndPress) {
    build(2, 2);
    std::vector<AccessibleTree> trees;
    std::vector<std::string> said;
    accessibility::setObserver(
        {[&](const AccessibleTree& t) { trees.push_back(t); }, [&](const std::string& text) { said.push_back(text); }});
    frames(2);
    ASSERT_EQ(trees.size(), 1u);  // the second frame changed nothing
    ASSERT_EQ(trees[0].items.size(), 2u);
    EXPECT_EQ(trees[0].items[0].role, "button");
    EXPECT_EQ(trees[0].items[0].id, "a");
    EXPECT_EQ(trees[0].items[1].name, "Item b");
    EXPECT_EQ(trees[0].items[0].bounds.size.width, 60.0f);
    EXPECT_EQ(trees[0].focused, "");

    input::accessiblePress("b");
    frames(1);
    EXPECT_EQ(pressed["b"], 1);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees.back().focused, "b");
    EXPECT_EQ(ringOn(), "b");

    input::accessibleFocus("a");
    accessibility::announce("Hello");
    frames(1);
    EXPECT_EQ(trees.back().focused, "a");
    EXPECT_EQ(said, std::vector<std::string>{"Hello"});
    EXPECT_EQ(pressed["a"], 0);

    items[1]->setVisible(false);  // hidden: gone from the tree
    frames(1);
    EXPECT_EQ(trees.back().items.size(), 1u);

    accessibility::setObserver({});
    accessibility::announce("Nobody hears this");
    frames(1);
    EXPECT_EQ(said.size(), 1u);
}

}  // namespace
