/*
 * Builds the game's dialogs on dv::Dialog with one shared look, and the ring that marks the
 * focused item. Notices, questions and tables only fill in a DialogContent. The options and
 * how-to-play dialogs reserve room with blank message lines, let the dialog lay itself out, and
 * then place their own nodes over that room, so their arithmetic has to agree with the dialog's
 * padding and line height. The option rows read and write the game's options through
 * options::current and options::change.
 */
#include "game/GameDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "GameGridController.h"
#include "Layers/HexaDrawNode.h"
#include "Layers/MainGameLayer.h"
#include "dv/Draw.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"
#include "game/GameConfig.h"
#include "game/GameOptions.h"

namespace dravolin::game {
namespace {

constexpr const char* kPanelPicture = "gameover_button_bg.png";
constexpr const char* kTitleFont = "defaultfont.fnt";
constexpr const char* kYesPicture = "btn_yes.png";
constexpr const char* kNoPicture = "btn_no.png";

// The focus ring: a rounded frame a little outside the item, gold on the title's green, so
// that it shows on the light background and on the dark panels alike.
constexpr float kRingMargin = 10;
constexpr float kRingCorner = 22;
constexpr int kRingCornerSteps = 6;
constexpr dv::Color4F kRingOuter{0.0f, 0.42f, 0.0f, 1.0f};
constexpr dv::Color4F kRingInner{1.0f, 0.8f, 0.2f, 1.0f};
constexpr float kRingOuterWidth = 9;
constexpr float kRingInnerWidth = 4;

// Gives the outline counterclockwise from the bottom right corner, as four arcs of seven points
// each, 28 in all. The straight sides need no points of their own: they join the end of one arc to
// the start of the next.
std::vector<dv::Vec2> roundedRect(float w, float h, float r) {
    std::vector<dv::Vec2> points;
    const dv::Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kRingCornerSteps; ++i) {
            // Each corner covers a quarter turn. For corner 0 the angle runs from -90 degrees, the
            // point (w - r, 0), to 0 degrees, the point (w, r).
            const float a = 1.5707963f * (static_cast<float>(corner) - 1 + static_cast<float>(i) / kRingCornerSteps);
            points.emplace_back(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a));
        }
    }
    return points;
}

}  // namespace

// The node is larger than the item by the margin on each side, and its anchor is the middle, so it
// belongs at the item's centre. An item of 100 by 40 gets a ring of 120 by 60. Returns null when
// no draw node can be made.
dv::Ptr<dv::Node> focusRing(dv::Size size) {
    auto ring = dv::DrawNode::create();
    if (!ring) return nullptr;
    const float w = size.width + 2 * kRingMargin, h = size.height + 2 * kRingMargin;
    // The corner radius may not exceed half a side, or the arcs would overlap. An item of size
    // zero gives a 20 by 20 ring, so the radius drops from 22 to 10.
    const std::vector<dv::Vec2> points = roundedRect(w, h, std::min({kRingCorner, w / 2, h / 2}));
    const int n = static_cast<int>(points.size());
    ring->drawPolygon(points.data(), n, dv::Color4F{0, 0, 0, 0}, kRingOuterWidth, kRingOuter);
    // Drawn second, because the narrower gold line has to lie on top of the green one, which then
    // shows along both its edges.
    ring->drawPolygon(points.data(), n, dv::Color4F{0, 0, 0, 0}, kRingInnerWidth, kRingInner);
    ring->setContentSize(dv::Size(w, h));
    ring->setAnchorPoint({0.5f, 0.5f});
    return ring;
}

// Each call returns a fresh copy, so a dialog can change a value, as showHowToPlay does with the
// text size, without affecting the others.
dv::DialogStyle gameDialogStyle() {
    dv::DialogStyle style;
    style.panelPicture = kPanelPicture;
    style.panelBorder = 44;  // the panel's rounded corners and double rim
    style.panelWidth = 500;
    style.titleFont = kTitleFont;
    style.titleSize = 52;
    style.textFont = kTextButtonFont;
    style.textSize = 30;
    style.captionSize = 26;
    style.yesPicture = kYesPicture;
    style.noPicture = kNoPicture;
    return style;
}

dv::Dialog* showNotice(const std::string& title, const std::string& message, std::function<void()> closed) {
    dv::log("notice: %s: %s", title.c_str(), message.c_str());
    dv::DialogContent content;
    content.title = title;
    content.message = message;
    content.yesCaption = "OK";
    return dv::Dialog::show(gameDialogStyle(), content, [closed = std::move(closed)](bool) {
        // Calling an empty std::function throws, so a notice without a callback needs this test.
        if (closed) closed();
    });
}

// Unlike showNotice, this hands the callback on as it is, with no wrapper that tests for an empty
// one.
dv::Dialog* askYesNo(const std::string& title, const std::string& question, std::function<void(bool yes)> answer) {
    dv::DialogContent content;
    content.title = title;
    content.message = question;
    content.yesCaption = "Yes";
    content.noCaption = "No";
    return dv::Dialog::show(gameDialogStyle(), content, std::move(answer));
}

dv::Dialog* showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                      const std::string& emptyText) {
    dv::DialogContent content;
    content.title = title;
    content.yesCaption = "OK";
    // Either the text or the table is filled in, never both.
    if (rows.empty())
        content.message = emptyText;
    else
        content.table = rows;
    return dv::Dialog::show(gameDialogStyle(), content);
}

}  // namespace dravolin::game

// ---- options and "How to play" -----------------------------------------------------------

namespace dravolin::game {
namespace {

constexpr const char* kOptionsTitle = "Options";
constexpr const char* kHowToPlayTitle = "How to play";
constexpr const char* kOptionRowsName = "option_rows";
constexpr float kLineStep = 1.2f;  // the dialog's line height, in text sizes (dv::Dialog)
constexpr int kLinesPerRow = 2;    // blank message lines that make room for one option row
// Has to match the cases of rowText and applyOption. The last row, number 4, is the "How to play"
// entry and holds no option.
constexpr int kOptionRowCount = 5;
constexpr dv::Color3B kPressedText{170, 170, 170};

std::string onOff(bool on) { return on ? "On" : "Off"; }

std::string rowText(int row, const GameOptions& o) {
    switch (row) {
        case 0: return "Undo: " + onOff(o.undo);
        case 1: return "Hint: " + onOff(o.hint);
        case 2: return std::string("Opponent: ") + options::opponentName(o.opponent);
        case 3: return "Two players: " + onOff(o.twoPlayers);
        default: return kHowToPlayTitle;
    }
}

// A row's face: its text centred on a node of the row's size, so that the whole row takes
// the touch whatever its text.
struct RowFace {
    dv::Ptr<dv::Node> node;
    dv::Label* label = nullptr;
};

// The label is optional: if the font gives none, the face keeps its size and `label` stays null,
// which the row's callback checks. The node owns the label; the pointer in RowFace is only a
// reference.
RowFace makeRowFace(const std::string& text, dv::Size size, const dv::DialogStyle& style, dv::Color3B color) {
    RowFace face;
    face.node = dv::Node::create();
    face.node->setContentSize(size);
    face.node->setCascadeOpacityEnabled(true);
    if (auto label = dv::Label::createWithTTF(text, style.textFont, style.textSize)) {
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(size.width / 2, size.height / 2);
        label->setColor(color);
        face.label = label.get();
        face.node->addChild(label);
    }
    return face;
}

// Where the message's first line starts, from the panel's top (dv::Dialog's layout: the
// padding, then the title's lines and the spacing).
float messageTopFromPanelTop(const dv::DialogStyle& style, int titleLines) {
    return style.padding + style.titleSize * kLineStep * static_cast<float>(titleLines) + style.spacing;
}

void applyOption(int row) {
    // Works on a copy: one field is flipped and the whole set goes to options::change. A row
    // without an option returns before that, so nothing is stored for it.
    GameOptions o = options::current();
    switch (row) {
        case 0:
            o.undo = !o.undo;
            dv::log("options: undo %s", o.undo ? "on" : "off");
            break;
        case 1:
            o.hint = !o.hint;
            dv::log("options: hint %s", o.hint ? "on" : "off");
            break;
        case 2:
            o.opponent = o.opponent == Opponent::Standard ? Opponent::Strong : Opponent::Standard;
            dv::log("options: opponent %s", o.opponent == Opponent::Strong ? "strong" : "standard");
            break;
        case 3:
            o.twoPlayers = !o.twoPlayers;
            dv::log("options: two players %s", o.twoPlayers ? "on" : "off");
            break;
        default: return;
    }
    options::change(o);
}

}  // namespace

dv::Dialog* showOptions() {
    const dv::DialogStyle style = gameDialogStyle();
    dv::DialogContent content;
    content.title = kOptionsTitle;
    // Ten line breaks, two per row, make the panel tall enough for the rows placed on it below.
    content.message = std::string(kOptionRowCount * kLinesPerRow, '\n');
    content.yesCaption = "OK";
    dv::Dialog* dialog = dv::Dialog::show(style, content);
    if (dialog == nullptr || dialog->getPanel() == nullptr) return dialog;
    const GameOptions& shown = options::current();
    dv::log("options: undo %s, hint %s, opponent %s, two players %s", shown.undo ? "on" : "off",
            shown.hint ? "on" : "off", shown.opponent == Opponent::Strong ? "strong" : "standard",
            shown.twoPlayers ? "on" : "off");

    dv::Node* panel = dialog->getPanel();
    // 30 * 1.2 * 2 = 72 per row, so five rows fill 360, the height of the ten blank lines.
    const float rowHeight = style.textSize * kLineStep * kLinesPerRow;
    const dv::Size rowSize(style.panelWidth - 2 * style.padding, rowHeight);
    // Positions count upwards from the panel's bottom edge, so the distance from the top is taken
    // off the height.
    const float top = panel->getContentSize().height - messageTopFromPanelTop(style, 1);

    auto menu = dv::Menu::create();
    menu->setPosition(0, 0);
    for (int row = 0; row < kOptionRowCount; ++row) {
        const std::string text = rowText(row, options::current());
        RowFace normal = makeRowFace(text, rowSize, style, style.textColor);
        RowFace pressed = makeRowFace(text, rowSize, style, kPressedText);
        dv::Label* normalLabel = normal.label;
        dv::Label* pressedLabel = pressed.label;
        // The callback keeps plain pointers to both labels, so the two faces have to live as long
        // as the item does.
        auto item = dv::MenuItemSprite::create(normal.node, pressed.node, [row, normalLabel, pressedLabel](dv::Ref*) {
            if (row == kOptionRowCount - 1) {
                showHowToPlay();
                return;
            }
            applyOption(row);
            // The text is built from the stored options again, not from the flip itself. Both
            // faces get it, or the row would show its old text while pressed.
            const std::string now = rowText(row, options::current());
            if (normalLabel != nullptr) normalLabel->setString(now);
            if (pressedLabel != nullptr) pressedLabel->setString(now);
            dv::accessibility::announce(now);
        });
        if (!item) continue;
        item->setAnchorPoint({0.5f, 0.5f});
        // Centres each row in its own band: row 0 lies 36 below `top`, row 1 lies 108 below it and
        // row 4 lies 324 below it.
        item->setPosition(style.panelWidth / 2, top - rowHeight * (static_cast<float>(row) + 0.5f));
        item->setTag(row);
        if (dv::FocusGroup* focus = dialog->getFocusGroup())
            focus->addItem(item.get(), "option-" + std::to_string(row), text);
        menu->addItem(item);
    }
    // optionRows finds the menu by this name.
    panel->addChild(menu, 0, kOptionRowsName);
    return dialog;
}

// Gives an empty list for a null dialog or one without option rows. A row whose item could not be
// created is left out, so the tag, not the place in the list, tells which row an item is.
std::vector<dv::MenuItem*> optionRows(dv::Dialog* options) {
    std::vector<dv::MenuItem*> rows;
    if (options == nullptr || options->getPanel() == nullptr) return rows;
    auto* menu = options->getPanel()->getChildByName(kOptionRowsName);
    if (menu == nullptr) return rows;
    for (const auto& child : menu->getChildren()) {
        if (auto* item = dynamic_cast<dv::MenuItem*>(child.get())) rows.push_back(item);
    }
    return rows;
}

namespace {

constexpr int kHowToLinesPerPicture = 3;  // blank message lines under a caption for its picture
// The layout below counts on this, so a caption in kHowToSteps needs exactly one line break and
// lines short enough not to wrap.
constexpr int kCaptionLines = 2;          // each caption is two lines (a '\n' in it)
constexpr float kPictureCellScale = 0.62f;
constexpr float kPictureGap = 70.0f;  // between the before and after rows

struct HowToStep {
    const char* caption;
    std::array<int, 3> before;  // cell values, left to right
    std::array<int, 3> after;
};

// Adding a step here is enough to show it: the message and the pictures are both made by walking
// this table.
constexpr HowToStep kHowToSteps[] = {
    {"Copy: to a touching cell,\nyour piece stays.",
     {cell::kPlayer, cell::kEmpty, cell::kEmpty},
     {cell::kPlayer, cell::kPlayer, cell::kEmpty}},
    {"Jump: two cells away,\nyour piece moves.",
     {cell::kPlayer, cell::kEmpty, cell::kEmpty},
     {cell::kEmpty, cell::kEmpty, cell::kPlayer}},
    {"Capture: black pieces touching\nyour target turn white.",
     {cell::kPlayer, cell::kEmpty, cell::kComputer},
     {cell::kPlayer, cell::kPlayer, cell::kPlayer}},
};

// Three cells of a board row, centred at `centre`, with the pieces of `values`.
void addCellRow(dv::Node* parent, dv::Vec2 centre, const std::array<int, 3>& values, bool sheet) {
    const float step = GameGridController::kCellWidth * kPictureCellScale;
    const float radius = MainGameLayer::kCellRadius * kPictureCellScale;
    for (int i = 0; i < 3; ++i) {
        // The offsets are -1, 0 and 1 steps, which puts the middle cell on `centre`.
        const dv::Vec2 at(centre.x + step * static_cast<float>(i - 1), centre.y);
        if (auto node = HexaDrawNode::create(at, radius, false)) parent->addChild(node);
        // Without the sprite sheet the cells are still drawn, only without pieces.
        if (!sheet) continue;
        if (auto piece = dv::Sprite::createWithSpriteFrameName(MainGameLayer::frameForValue(values[i]))) {
            piece->setPosition(at);
            piece->setScale(MainGameLayer::kPieceScale * kPictureCellScale);
            parent->addChild(piece);
        }
    }
}

}  // namespace

dv::Dialog* showHowToPlay() {
    dv::DialogStyle style = gameDialogStyle();
    // Set before the dialog is shown, since the dialog and the line height used for the pictures
    // have to come from the same text size.
    style.textSize = 24;
    dv::DialogContent content;
    content.title = kHowToPlayTitle;
    std::string message;
    for (const HowToStep& step : kHowToSteps) {
        message += step.caption;
        // The first of the four breaks ends the caption's second line and the other three leave
        // blank lines, so a step takes five lines.
        message += std::string(kHowToLinesPerPicture + 1, '\n');
    }
    content.message = message;
    content.yesCaption = "OK";
    dv::Dialog* dialog = dv::Dialog::show(style, content);
    if (dialog == nullptr || dialog->getPanel() == nullptr) return dialog;

    dv::Node* panel = dialog->getPanel();
    const bool sheet = dv::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(MainGameLayer::kSheetPlist);
    const float line = style.textSize * kLineStep;
    // Distance from the panel's middle to the centre of either row: half a row, which is one and a
    // half cells, plus half the gap.
    const float half = GameGridController::kCellWidth * kPictureCellScale * 1.5f + kPictureGap / 2;
    const float cx = style.panelWidth / 2;
    float top = panel->getContentSize().height - messageTopFromPanelTop(style, 1);
    for (const HowToStep& step : kHowToSteps) {
        // `top` moves down the panel with the text. At 28.8 per line the caption takes 57.6, the
        // picture is centred 43.2 below that, and the next step starts 144 below this one.
        top -= line * kCaptionLines;
        const float y = top - line * kHowToLinesPerPicture / 2;
        addCellRow(panel, {cx - half, y}, step.before, sheet);
        addCellRow(panel, {cx + half, y}, step.after, sheet);
        if (auto arrow = dv::Label::createWithTTF(">", style.textFont, style.titleSize)) {
            arrow->setAnchorPoint({0.5f, 0.5f});
            arrow->setPosition(cx, y);
            arrow->setColor(style.textColor);
            panel->addChild(arrow);
        }
        top -= line * kHowToLinesPerPicture;
    }
    dv::log("how to play shown");
    return dialog;
}

}  // namespace dravolin::game
