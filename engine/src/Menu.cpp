// Menu.cpp: menus and their items.
#include "dv/Menu.h"

#include "Core.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Label.h"
#include "dv/Sprite.h"

namespace dv {

// --- MenuItem ---------------------------------------------------------------------------
MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
    // Node leaves both cascades off, and visit then hands the children a neutral tint. Without
    // these calls, fading or tinting an item would leave its picture or label unchanged.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}
void MenuItem::setCallback(Callback cb) { callback_ = std::move(cb); }
void MenuItem::setEnabled(bool e) {
    enabled_ = e;
    updateImages();
}
bool MenuItem::isEnabled() const { return enabled_; }
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
bool MenuItem::isSelected() const { return selected_; }
void MenuItem::activate() {
    // itemForTouch already skips disabled items, but an item can be disabled between touch and
    // release, so the flag is tested again here.
    if (!enabled_ || !callback_) return;
    Ptr<MenuItem> keep(this);  // the callback may remove the item from its menu
    Callback cb = callback_;   // ... or replace its own callback
    cb(this);
}
// The box is in the parent's coordinates, scale and rotation included, which is why itemForTouch
// converts the touch to the menu's space first.
Rect MenuItem::rect() const { return getBoundingBox(); }

// --- MenuItemSprite ---------------------------------------------------------------------
Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback cb) {
    Ptr<MenuItemSprite> i(new MenuItemSprite());
    return i->initWithImages(normal, selected, disabled, std::move(cb)) ? i : nullptr;
}
Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Callback cb) {
    return create(normal, selected, nullptr, std::move(cb));
}
bool MenuItemSprite::initWithImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback cb) {
    if (!normal || !init()) return false;
    callback_ = std::move(cb);
    // The pictures are stacked with one corner on the item's origin. A node given for two roles is
    // added once, because addChild ignores a node that already has a parent.
    for (Ptr<Node>* img : {&normal, &selected, &disabled}) {
        if (!*img) continue;
        (*img)->setAnchorPoint({0, 0});
        (*img)->setPosition(0, 0);
        addChild(*img);
    }
    normal_ = normal;
    selectedImage_ = selected;
    disabled_ = disabled;
    setContentSize(normal->getContentSize());
    // Nodes start visible, so without this call all the given pictures would show at once.
    updateImages();
    return true;
}
Node* MenuItemSprite::getNormalImage() const { return normal_.get(); }
Node* MenuItemSprite::getSelectedImage() const { return selectedImage_.get(); }
Node* MenuItemSprite::getDisabledImage() const { return disabled_.get(); }
void MenuItemSprite::setEnabled(bool e) { MenuItem::setEnabled(e); }
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}
// Disabled wins over selected, and a missing picture falls back to the normal one. For example, a
// selected item that is disabled and has no disabled picture shows the normal picture, not the
// selected one.
void MenuItemSprite::updateImages() {
    Node* show = normal_.get();
    if (!enabled_ && disabled_)
        show = disabled_.get();
    else if (enabled_ && selected_ && selectedImage_)
        show = selectedImage_.get();
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n) n->setVisible(n == show);
}

// --- MenuItemImage ----------------------------------------------------------------------
Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    return create(normal, selected, std::string(), std::move(cb));
}
Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, Callback cb) {
    Ptr<Sprite> n = Sprite::create(normal);
    if (!n) return nullptr;
    Ptr<Sprite> s = selected.empty() ? nullptr : Sprite::create(selected);
    Ptr<Sprite> d = disabled.empty() ? nullptr : Sprite::create(disabled);
    // An empty name means the picture is not wanted, while a name that fails to load fails the
    // whole item.
    if ((!selected.empty() && !s) || (!disabled.empty() && !d)) return nullptr;
    Ptr<MenuItemImage> i(new MenuItemImage());
    return i->initWithImages(n, s, d, std::move(cb)) ? i : nullptr;
}

// --- MenuItemFont -----------------------------------------------------------------------
namespace {
std::string& fontName() { return core().textButtonFont; }
}  // namespace
void MenuItemFont::setFontName(const std::string& f) { fontName() = f; }
const std::string& MenuItemFont::getFontName() { return fontName(); }
void MenuItemFont::setFontSize(float s) { core().textButtonFontSize = s; }
float MenuItemFont::getFontSize() { return core().textButtonFontSize; }
void MenuItemFont::resetDefaults() {
    fontName() = core().config.textButtonFont;
    core().textButtonFontSize = core().config.textButtonFontSize;
}
Ptr<MenuItemFont> MenuItemFont::create(const std::string& text, Callback cb) {
    Ptr<MenuItemFont> i(new MenuItemFont());
    if (!i->init()) return nullptr;
    Ptr<Label> l = Label::createWithTTF(text, fontName(), core().textButtonFontSize);
    if (!l) return nullptr;
    l->setAnchorPoint({0, 0});
    l->setPosition(0, 0);
    i->addChild(l);
    // This pointer does not own the label. The child list keeps it alive, so the label must stay a
    // child as long as getLabel is used.
    i->label_ = l.get();
    i->setContentSize(l->getContentSize());
    i->callback_ = std::move(cb);
    return i;
}
Label* MenuItemFont::getLabel() const { return label_; }

// --- Menu -------------------------------------------------------------------------------
Ptr<Menu> Menu::create() { return createWithArray({}); }
Ptr<Menu> Menu::createWithArray(const std::vector<Ptr<MenuItem>>& items) {
    Ptr<Menu> m(new Menu());
    if (!m->init()) return nullptr;
    for (auto& i : items) m->addItem(i);
    return m;
}
bool Menu::init() {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    // The handlers hold a bare pointer to the menu; Node::cleanup and the destructor remove the
    // node's listeners. A menu removed with cleanup has none when it is added again, since init
    // registers them.
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
}
void Menu::addItem(Ptr<MenuItem> item) {
    if (item) addChild(item);
}
void Menu::setEnabled(bool e) { enabled_ = e; }
void Menu::setFlexibleMode(bool f) { flexible_ = f; }
bool Menu::isFlexibleMode() const { return flexible_; }
Menu::State Menu::getState() const { return state_; }
MenuItem* Menu::getSelectedItem() const { return selected_.get(); }

// Looks at direct children, from the last drawn to the first, so the upper of two overlapping
// items gets the touch. The boxes are upright, so a rotated item also answers in the empty corners
// of its box.
MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 p = touch->getLocation();
    auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // drawn on top first
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = convertToNodeSpace(p);
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // One touch is tracked at a time: a second finger is refused until the first ends or is
    // cancelled.
    if (state_ != State::WAITING || !enabled_ || !touch) return false;
    // visit skips the subtree of a hidden node without changing the children's own flags, so the
    // ancestors have to be checked one by one.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selected_ = item;
    state_ = State::TRACKING_TOUCH;
    item->selected();
    // Flexible mode: selected, but the touch stays with whoever handles it next.
    return !flexible_;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::TRACKING_TOUCH || !touch) return;
    // Sliding from item A over a gap to item B unselects A and leaves selected_ null, then selects
    // B. An item disabled under the finger loses its selection at the next move.
    MenuItem* item = itemForTouch(touch);
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (selected_) selected_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (state_ != State::TRACKING_TOUCH) return;
    Ptr<Menu> keep(this);
    Ptr<MenuItem> item = selected_;
    // The touch state is cleared before activate, so the callback finds the menu waiting with no
    // item selected. If the finger was lifted off the items, item is null and no callback runs.
    selected_.reset();
    state_ = State::WAITING;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::TRACKING_TOUCH) return;
    Ptr<MenuItem> item = selected_;
    selected_.reset();
    state_ = State::WAITING;
    // The same reset as a normal end, but without activate, so a cancelled touch does not trigger
    // the item.
    if (item) item->unselected();
}

}  // namespace dv
