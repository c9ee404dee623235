// Dialog.cpp: the modal dialog — layout, the nine-slice panel, buttons, input swallowing.
#include "dv/Dialog.h"

#include <algorithm>
#include <cmath>

#include "dv/Action.h"
#include "dv/Director.h"
#include "dv/Draw.h"
#include "dv/Event.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"

namespace dv {
namespace {

constexpr float kTableColumnGap = 26;
constexpr float kRowSpacing = 1.2f;  // line height of message and table rows, in text sizes
constexpr float kCaptionGap = 4;
constexpr Color3B kPressedTint{170, 170, 170};
constexpr float kAppearSeconds = 0.45f;
constexpr float kAppearScale = 0.7f;
constexpr const char* kYesId = "dialog-yes";
constexpr const char* kNoId = "dialog-no";

// The test is case-sensitive and needs a name before the ending: "a.fnt" passes, while ".fnt"
// alone and "a.FNT" are taken as TTF.
bool isBitmapFont(const std::string& font) { return font.size() > 4 && font.compare(font.size() - 4, 4, ".fnt") == 0; }

// One line of text, scaled so that a line is `size` design units high. Null when the font
// cannot be loaded (its loader has logged why).
Ptr<Label> makeLine(const std::string& font, float size, const std::string& text, const Color3B& color) {
    Ptr<Label> label;
    if (isBitmapFont(font)) {
        label = Label::createWithBMFont(font, text, TextHAlignment::CENTER, 0);
        // The bitmap label is built at the font's own size, then scaled by its measured height: a
        // label 32 high asked for at size 24 gets scale 0.75. A height of zero skips this, which
        // also avoids the division by zero.
        if (label && label->getContentSize().height > 0) label->setScale(size / label->getContentSize().height);
    } else {
        label = Label::createWithTTF(text, font, size);
    }
    if (label) label->setColor(color);
    return label;
}

// The width as the parent sees it, with the label's own scale counted in, because makeLine scales
// bitmap labels. A null label counts as 0, so a table cell that failed to load takes no room.
float widthOf(const Ptr<Label>& label) { return label ? label->getContentSize().width * label->getScaleX() : 0; }

// The text broken at '\n' and wrapped at spaces to `maxWidth`; a single word wider than
// that is scaled down to fit.
std::vector<Ptr<Label>> makeLines(const std::string& font, float size, const std::string& text, const Color3B& color,
                                  float maxWidth) {
    std::vector<Ptr<Label>> lines;
    size_t start = 0;
    // The <= gives the text after a final '\n' a pass of its own, with an empty paragraph. That
    // pass adds no line, so "a\n" makes one line, while "a\n\nb" makes three with a blank one in
    // the middle.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        // The label already built for the current content of `line`; it is kept so that the line
        // need not be built again once the next word turns out not to fit.
        Ptr<Label> fitted;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(pos, space - pos);
            pos = space + 1;
            // Two spaces in a row give an empty word. Skipping it folds runs of spaces into one
            // and drops those at the ends of a paragraph.
            if (word.empty()) continue;
            const std::string candidate = line.empty() ? word : line + " " + word;
            // Widths are measured on a real label, so each word costs at least one label; a long
            // message is therefore not cheap to lay out.
            Ptr<Label> probe = makeLine(font, size, candidate, color);
            if (!probe) return lines;
            // An empty `line` means that the word stands alone. It is accepted even when too wide,
            // since there is nowhere left to break, and is shrunk at the end.
            if (widthOf(probe) > maxWidth && !line.empty()) {
                lines.push_back(fitted);
                line = word;
                fitted = makeLine(font, size, word, color);
            } else {
                line = candidate;
                fitted = probe;
            }
        }
        // What is left in `fitted` is the paragraph's last line, which no later word pushed out.
        // Without one, a line holding a single space keeps the height of an empty paragraph.
        if (fitted)
            lines.push_back(fitted);
        else if (!paragraph.empty() || end < text.size())
            lines.push_back(makeLine(font, size, " ", color));
        start = end + 1;
    }
    lines.erase(std::remove(lines.begin(), lines.end(), nullptr), lines.end());
    for (auto& l : lines)
        if (widthOf(l) > maxWidth) l->setScale(l->getScaleX() * maxWidth / widthOf(l));
    return lines;
}

// The panel picture cut in nine slices: the corners keep their size, the edges stretch
// along their length and the middle both ways. `border` is in design units.
Ptr<Node> makePanel(const DialogStyle& style, float width, float height) {
    Ptr<Node> panel = Node::create();
    panel->setContentSize(Size(width, height));
    Texture2D* texture =
        style.panelPicture.empty() ? nullptr : TextureCache::getInstance()->addImage(style.panelPicture);
    // Reached both when no picture is named and when it cannot be loaded. The plain layer has the
    // same size as the sliced panel, so the layout in build does not depend on which one it got.
    if (!texture) {
        auto plain = LayerColor::create(style.plainPanelColor, width, height);
        panel->addChild(plain);
        return panel;
    }
    const Size points = texture->getContentSize();
    // The border is given in points but the sprite frames are cut in pixels: a picture 200 pixels
    // wide that measures 100 points has 2 pixels per point. The max keeps an empty size from
    // dividing by zero.
    const float pxPerPointX = texture->getPixelsWide() / std::max(points.width, 1.0f);
    const float pxPerPointY = texture->getPixelsHigh() / std::max(points.height, 1.0f);
    // At most half of the shortest side, so that opposite corners never overlap: a border of 40 on
    // a panel 60 high becomes 30, which leaves the middle row no height.
    const float border =
        std::clamp(style.panelBorder, 0.0f, std::min({points.width, points.height, width, height}) / 2);
    // Source columns and rows in points, left to right and bottom to top; destination sizes.
    const float srcX[4] = {0, border, points.width - border, points.width};
    const float srcY[4] = {0, border, points.height - border, points.height};
    const float dstX[4] = {0, border, width - border, width};
    const float dstY[4] = {0, border, height - border, height};
    // Row 0 is the bottom row. In a picture 100 points high with a border of 20, its source begins
    // (100 - 20) = 80 points below the top edge.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            const float dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
            // Drops slices with nothing to show, such as the middle ones when the border takes up
            // half of the picture, and keeps the divisions dw / sw and dh / sh below away from
            // zero.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // Texture rows run top to bottom.
            const Rect source(srcX[col] * pxPerPointX, (points.height - srcY[row + 1]) * pxPerPointY, sw * pxPerPointX,
                              sh * pxPerPointY);
            auto slice = Sprite::createWithSpriteFrame(SpriteFrame::create(texture, source).get());
            if (!slice) continue;
            // With the anchor at the lower left corner, the entries of dstX and dstY serve
            // directly as positions.
            slice->setAnchorPoint({0, 0});
            slice->setPosition(dstX[col], dstY[row]);
            // Corners come out at scale 1, as source and destination are both `border` wide. A
            // middle slice 60 wide that must cover 300 is stretched by 5.
            slice->setScaleX(dw / sw);
            slice->setScaleY(dh / sh);
            panel->addChild(slice);
        }
    }
    return panel;
}

// A disc for a button whose picture is missing.
Ptr<Node> makeDisc(float diameter, const Color4B& color) {
    auto disc = DrawNode::create();
    constexpr int kSides = 40;
    Vec2 points[kSides];
    const float r = diameter / 2;
    for (int i = 0; i < kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        // The centre lies at (r, r) rather than at the origin, so the disc fills the square from 0
        // to `diameter` that is set as its content size.
        points[i] = Vec2(r + r * std::cos(a), r + r * std::sin(a));
    }
    const Color4F fill{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    disc->drawPolygon(points, kSides, fill, 3, Color4F{1, 1, 1, 1});
    // The size is set by hand because addButtons divides the wanted button size by the item's
    // width.
    disc->setContentSize(Size(diameter, diameter));
    return disc;
}

// Called twice for each button, for the normal and the pressed face, which differ only in the
// tint. A picture comes back at its own size and a disc at `diameter`; addButtons evens this out
// by scaling the item.
Ptr<Node> buttonFace(const std::string& picture, float diameter, const Color4B& plain, bool pressed) {
    Ptr<Node> face;
    if (!picture.empty()) face = Sprite::create(picture);
    if (!face) face = makeDisc(diameter, plain);
    if (pressed) face->setColor(kPressedTint);
    return face;
}

// The table block: right-aligned columns but the last, left-aligned; scaled down to `inner`
// when wider. Anchored at its middle.
Ptr<Node> makeTable(const DialogStyle& s, const std::vector<std::vector<std::string>>& rows, float inner) {
    const float rowHeight = s.textSize * kRowSpacing;
    size_t columns = 0;
    // Rows may differ in length; the longest one sets the number of columns.
    for (auto& row : rows) columns = std::max(columns, row.size());
    std::vector<std::vector<Ptr<Label>>> cells(rows.size());
    std::vector<float> widths(columns, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // A cell that could not be made is still stored as null, so that index c keeps
            // matching widths[c]. The placing loop below skips it but still moves past its column.
            auto cell = makeLine(s.textFont, s.textSize, rows[r][c], s.textColor);
            widths[c] = std::max(widths[c], widthOf(cell));
            cells[r].push_back(cell);
        }
    }
    float total = 0;
    for (float w : widths) total += w;
    // Gaps lie only between columns: three columns have two, 52 units in all. The test for zero
    // columns keeps the unsigned subtraction from wrapping round.
    total += kTableColumnGap * static_cast<float>(columns > 0 ? columns - 1 : 0);
    Ptr<Node> table = Node::create();
    table->setContentSize(Size(total, rowHeight * static_cast<float>(cells.size())));
    for (size_t r = 0; r < cells.size(); ++r) {
        float x = 0;
        // The centre of the row, counted from the bottom while r counts from the top: with three
        // rows of height 24, row 0 sits at 24 * 2.5 = 60 and row 2 at 24 * 0.5 = 12.
        const float y = rowHeight * (static_cast<float>(cells.size() - r) - 0.5f);
        for (size_t c = 0; c < cells[r].size(); ++c) {
            if (auto& cell = cells[r][c]) {
                // Compared with the longest row, not with this one, so the final cell of a shorter
                // row is right-aligned like the others in its column.
                const bool last = c + 1 == columns;
                cell->setAnchorPoint({last ? 0.0f : 1.0f, 0.5f});
                // A right-aligned cell hangs from its right edge, hence the column width added to
                // x; a left-aligned one starts at x itself.
                cell->setPosition(last ? x : x + widths[c], y);
                table->addChild(cell);
            }
            x += widths[c] + kTableColumnGap;
        }
    }
    table->setAnchorPoint({0.5f, 0.5f});
    // Scaling leaves the content size as it was, so build multiplies the table's height by its
    // scale to get the room it really takes.
    if (total > inner) table->setScale(inner / total);
    return table;
}

}  // namespace

Ptr<Dialog> Dialog::create(const DialogStyle& style, const DialogContent& content, Answer answer) {
    Ptr<Dialog> d(new Dialog());
    d->style_ = style;
    d->content_ = content;
    d->answerFn_ = std::move(answer);
    // The fields must be filled before this call: init runs build, which reads style_ and content_
    // to lay out the panel.
    if (!d->init()) return nullptr;
    return d;
}

Dialog* Dialog::show(const DialogStyle& style, const DialogContent& content, Answer answer) {
    return showOn(Director::getInstance()->getRunningScene(), style, content, std::move(answer));
}

// The parent keeps the dialog alive, not the caller, so the returned pointer must not be used once
// the dialog has been answered and removed. Null means that nothing is shown, and then the answer
// callback never runs.
Dialog* Dialog::showOn(Node* parent, const DialogStyle& style, const DialogContent& content, Answer answer) {
    if (!parent) {
        log("dialog: no running scene; \"%s\" is not shown", content.title.c_str());
        return nullptr;
    }
    Ptr<Dialog> d = create(style, content, std::move(answer));
    if (!d) return nullptr;
    parent->addChild(d, kZOrder);
    log("dialog: \"%s\" shown", content.title.c_str());
    return d.get();
}

bool Dialog::init() {
    if (!Layer::init()) return false;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    // Every touch that no button takes ends here.
    auto touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further, so the scene
    // behind cannot be tapped through the shade.
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

    auto wheel = EventListenerMouseWheel::create();
    wheel->setSwallowWheel(true);
    dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);

    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int code, Event* event) {
        // Stops each key, used or not, from reaching the listeners that come after the dialog.
        event->stopPropagation();
        // Notes the key as pressed while the dialog is open, once even if the press repeats. The
        // release handler acts only on keys in this list.
        if (std::find(pressedKeys_.begin(), pressedKeys_.end(), code) == pressedKeys_.end())
            pressedKeys_.push_back(code);
        // ENTER and SPACE are held back because they answer on release; other keys go to the focus
        // group at once.
        if (focus_ && code != KeyCode::ENTER && code != KeyCode::SPACE) focus_->handleKey(code);
    };
    keys->onKeyReleased = [this](int code, Event* event) {
        event->stopPropagation();
        // If ENTER opened the dialog and is still held down, its release finds no entry here and
        // so does not answer the question at once.
        auto seen = std::find(pressedKeys_.begin(), pressedKeys_.end(), code);
        if (seen == pressedKeys_.end()) return;  // pressed before the dialog opened
        pressedKeys_.erase(seen);
        // BACK means no, also in a dialog that has only the yes button.
        if (code == KeyCode::BACK) {
            answer(false);
        } else if (code == KeyCode::ENTER || code == KeyCode::SPACE) {
            // With the focus in view, both keys choose the focused button. Without it, ENTER takes
            // the default answer, yes, while SPACE only brings the focus into view, so that a
            // second SPACE can answer.
            if (focus_ && focus_->isFocusShown())
                answer(focus_->focusedId() == kYesId);
            else if (code == KeyCode::ENTER)
                answer(true);
            else if (focus_)
                focus_->handleKey(code);  // shows the focus on the default answer
        }
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    build();
    return true;
}

void Dialog::build() {
    const DialogStyle& s = style_;
    const Size visible = getContentSize();
    // At least 1, so that padding wider than the panel cannot give a zero or negative width to
    // wrap and scale to.
    const float inner = std::max(1.0f, s.panelWidth - 2 * s.padding);
    const std::string& titleFont = s.titleFont.empty() ? s.textFont : s.titleFont;

    addChild(LayerColor::create(s.shade, visible.width, visible.height), -1);

    // Blocks from top to bottom, each a list of labels or a node, with their heights.
    std::vector<Ptr<Label>> titleLines;
    if (!content_.title.empty()) titleLines = makeLines(titleFont, s.titleSize, content_.title, s.titleColor, inner);
    std::vector<Ptr<Label>> messageLines;
    if (!content_.message.empty())
        messageLines = makeLines(s.textFont, s.textSize, content_.message, s.textColor, inner);

    Ptr<Node> table = content_.table.empty() ? nullptr : makeTable(s, content_.table, inner);

    // A block without lines has height 0, which also spares it the spacing when the heights are
    // summed.
    auto lineHeightOf = [](const std::vector<Ptr<Label>>& lines, float size) {
        return lines.empty() ? 0.0f : size * kRowSpacing * static_cast<float>(lines.size());
    };
    const float titleH = lineHeightOf(titleLines, s.titleSize);
    const float messageH = lineHeightOf(messageLines, s.textSize);
    const float tableH = table ? table->getContentSize().height * table->getScaleY() : 0;
    const float buttonsH = s.buttonSize + kCaptionGap + s.captionSize * kRowSpacing;
    // For example, padding 20, buttons 100, spacing 10, a title of 30 and a message of 60 give 40
    // + 100 + 40 + 70 = 250. A missing table adds nothing.
    float height = 2 * s.padding + buttonsH;
    for (float h : {titleH, messageH, tableH})
        if (h > 0) height += h + s.spacing;

    Ptr<Node> panel = makePanel(s, s.panelWidth, height);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(std::round(visible.width / 2), std::round(visible.height / 2));
    panel->setCascadeOpacityEnabled(true);
    const float margin = 16;
    // Only ever shrinks: a panel 400 wide on a view of 320 gets (320 - 16) / 400 = 0.76, and one
    // that fits keeps 1. Width and height share the smaller factor, so the panel is not distorted.
    const float fit = std::min({1.0f, (visible.width - margin) / s.panelWidth, (visible.height - margin) / height});
    panel->setScale(fit);
    // A plain pointer, as the node tree owns the panel; describe uses it later to report the
    // panel's place on the screen.
    panel_ = panel.get();
    addChild(panel);

    const float cx = s.panelWidth / 2;
    // The upper edge of the next block, moving down by the same heights and spacings that were
    // summed into `height`. In a panel 250 high with padding 20 it goes from 230 over 190 to 120,
    // just the padding and the buttons. A block added to one sum must be added to the other.
    float top = height - s.padding;
    auto placeLines = [&](const std::vector<Ptr<Label>>& lines, float size, float blockH) {
        if (lines.empty()) return;
        const float step = size * kRowSpacing;
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i]->setAnchorPoint({0.5f, 0.5f});
            lines[i]->setPosition(cx, top - step * (static_cast<float>(i) + 0.5f));
            panel->addChild(lines[i]);
        }
        top -= blockH + s.spacing;
    };
    placeLines(titleLines, s.titleSize, titleH);
    placeLines(messageLines, s.textSize, messageH);
    if (table) {
        // tableH already includes the table's scale, and the table is anchored at its middle,
        // hence the half.
        table->setPosition(cx, top - tableH / 2);
        panel->addChild(table);
        top -= tableH + s.spacing;
    }

    addButtons(panel.get(), cx);
    describe();

    // Pops in as the game's panels do; the buttons work from the start.
    panel->setScale(fit * kAppearScale);
    // The animation ends at `fit` rather than at 1, so a panel shrunk to suit a small view stays
    // that way.
    panel->runAction(EaseElasticOut::create(ScaleTo::create(kAppearSeconds, fit), 0.5f));
}

// The buttons: yes/OK alone in the middle, or no on the left and yes on the right, each with
// its caption under it.
void Dialog::addButtons(Node* panel, float cx) {
    const DialogStyle& s = style_;
    auto menu = Menu::create();
    // With the menu at the panel's origin, item positions and caption positions share the same
    // coordinates.
    menu->setPosition(0, 0);
    menu_ = menu.get();
    panel->addChild(menu);
    // Counted up from the bottom edge: padding 20, a caption line of 15 * 1.2 = 18, the gap of 4
    // and half a button of 80 put the centre at 82.
    const float buttonY = s.padding + s.captionSize * kRowSpacing + kCaptionGap + s.buttonSize / 2;
    auto addButton = [&](const std::string& picture, const Color4B& plain, const std::string& caption, float x,
                         bool yes) -> MenuItem* {
        auto item =
            MenuItemSprite::create(buttonFace(picture, s.buttonSize, plain, false),
                                   buttonFace(picture, s.buttonSize, plain, true), [this, yes](Ref*) { answer(yes); });
        if (!item) return nullptr;
        // Faces may have any size: a picture 160 wide for a button of 80 gets scale 0.5. Only the
        // width counts, so a picture that is not square keeps its shape and differs in height.
        const float w = item->getContentSize().width;
        if (w > 0) item->setScale(s.buttonSize / w);
        item->setPosition(x, buttonY);
        menu->addItem(item);
        if (auto label = makeLine(s.textFont, s.captionSize, caption, s.textColor)) {
            label->setPosition(x, s.padding + s.captionSize * kRowSpacing / 2);
            panel->addChild(label);
        }
        return item.get();
    };
    if (isQuestion()) {
        // Half the distance between the two centres: buttons of 80 with a gap of 20 sit 50 to
        // either side of cx, leaving 10 free on each side of the middle.
        const float offset = (s.buttonSize + s.buttonGap) / 2;
        no_ = addButton(s.noPicture, s.plainNoColor, content_.noCaption, cx - offset, false);
        yes_ = addButton(s.yesPicture, s.plainYesColor, content_.yesCaption, cx + offset, true);
    } else {
        yes_ = addButton(s.yesPicture, s.plainYesColor, content_.yesCaption, cx, true);
    }

    // The keyboard's focus: the buttons left to right, the default answer first focused.
    auto group = FocusGroup::create();
    group->setListensToKeys(false);  // the dialog's own listener drives it
    if (no_) group->addItem(no_, kNoId, content_.noCaption, [this] { answer(false); });
    if (yes_) group->addItem(yes_, kYesId, content_.yesCaption, [this] { answer(true); });
    group->setInitialId(kYesId);
    focus_ = group.get();
    addChild(group);
}

// The dialog as assistive technology sees it: a dialog named by its title, holding its
// message, the table's rows and the buttons.
void Dialog::describe() {
    // The lambda reads content_ and the panel's bounds when it is called, so the description
    // follows the panel as it scales.
    setAccessible(
        [this](std::vector<AccessibleNode>& out) {
            AccessibleNode dialog;
            dialog.role = "dialog";
            dialog.id = "dialog";
            dialog.name = content_.title;
            dialog.bounds = screenBoundsOf(panel_);
            if (!content_.message.empty()) dialog.children.push_back(AccessibleNode::text("", content_.message));
            for (const auto& row : content_.table) {
                std::string line;
                // The comma is added only once the line has some text, so an empty first cell
                // leaves no leading comma: "", "a", "b" is read as "a, b".
                for (const auto& cell : row) line += (line.empty() ? "" : ", ") + cell;
                dialog.children.push_back(AccessibleNode::text("", line));
            }
            out.push_back(std::move(dialog));
        },
        true);
}

void Dialog::answer(bool yes) {
    // Buttons, keys and the focus group all end here, and the first answer wins; a later one, even
    // from inside the callback, does nothing.
    if (answered_) return;
    answered_ = true;
    Ptr<Dialog> keep(this);  // the answer may run after the scene let go of the dialog
    // Moved out of the member so that the callback and whatever it holds are released when this
    // method returns, even if someone keeps the dialog.
    Answer fn = std::move(answerFn_);
    answerFn_ = nullptr;
    log("dialog: \"%s\" answered %s", content_.title.c_str(), yes ? "yes" : "no");
    // The dialog leaves the scene before the callback runs, so the callback can open another
    // dialog without this one still lying over it.
    removeFromParent();
    if (fn) fn(yes);
}

}  // namespace dv
