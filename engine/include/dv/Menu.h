// Menu.h: menus and their items.
//
// Contract
// - A Menu is a full-screen container (like Layer) whose items are its children. It owns a
//   one-touch listener with swallowing at its graph priority: touch-down on an enabled,
//   visible item (hit test on the item's bounding box) selects it and claims (swallows)
//   the touch; moving selects whatever enabled item is under the touch; touch-up activates
//   the selected item (its callback with the item as sender) and unselects; cancel
//   unselects. Touches that miss every item are not claimed.
// - Flexible mode (setFlexibleMode(true)): the menu's own listener, on touch-down, selects
//   the enabled visible item under the touch (if any) and then leaves the touch unclaimed,
//   so it receives no moves or touch-up for it. While it tracks a selection, a further
//   touch-down passed to it is refused and the selection stays. The owner passes touch-up
//   and touch-cancel in by calling onTouchEnded / onTouchCancelled: touch-up unselects and
//   activates the selected item, if any; cancel unselects. Both return it to waiting.
// - Menu and items cascade opacity and colour to their children.
// - A disabled item is neither selected nor activated; MenuItemImage/MenuItemSprite show
//   their disabled image when they have one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Node.h"

namespace dv {

class Touch;
class Event;
class Sprite;
class Label;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback cb);
    virtual void setEnabled(bool enabled);
    bool isEnabled() const;
    virtual void selected();
    virtual void unselected();
    bool isSelected() const;
    virtual void activate();  // runs the callback when enabled
    Rect rect() const;        // hit area in the parent's coordinates

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    virtual void updateImages() {}
};

// An item showing a sprite (normal, optional selected and disabled sprites).
class MenuItemSprite : public MenuItem {
public:
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback cb);
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Callback cb);
    Node* getNormalImage() const;
    Node* getSelectedImage() const;
    Node* getDisabledImage() const;
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

protected:
    bool initWithImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback cb);
    void updateImages() override;
    Ptr<Node> normal_, selectedImage_, disabled_;
};

// An item from picture files; a missing picture gives null and one log line.
class MenuItemImage : public MenuItemSprite {
public:
    static Ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile, Callback cb);
    static Ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback cb);
};

// A text item drawn with the engine-wide TTF font name and size at creation time.
class MenuItemFont : public MenuItem {
public:
    static Ptr<MenuItemFont> create(const std::string& text, Callback cb);
    static void setFontName(const std::string& fontFile);
    static const std::string& getFontName();
    static void setFontSize(float size);
    static float getFontSize();
    Label* getLabel() const;
    static void resetDefaults();  // back to RuntimeConfig::textButtonFont and its size

private:
    Label* label_ = nullptr;
};

class Menu : public Layer {
public:
    static Ptr<Menu> create();
    static Ptr<Menu> createWithArray(const std::vector<Ptr<MenuItem>>& items);
    void addItem(Ptr<MenuItem> item);
    void setEnabled(bool enabled);
    void setFlexibleMode(bool flexible);
    bool isFlexibleMode() const;
    enum class State { WAITING, TRACKING_TOUCH };
    State getState() const;
    MenuItem* getSelectedItem() const;

    // The touch handlers of the menu's own listener, public so an owner can drive it.
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    bool init() override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    bool flexible_ = false;
    State state_ = State::WAITING;
    Ptr<MenuItem> selected_;
};

}  // namespace dv
