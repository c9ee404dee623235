#include "game/GameDialogs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "dv/Draw.h"
#include "game/GameConfig.h"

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

std::vector<dv::Vec2> roundedRect(float w, float h, float r) {
    std::vector<dv::Vec2> points;
    const dv::Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kRingCornerSteps; ++i) {
            const float a = 1.5707963f * (static_cast<float>(corner) - 1 + static_cast<float>(i) / kRingCornerSteps);
            points.emplace_back(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a));
        }
    }
    return points;
}

}  // namespace

dv::Ptr<dv::Node> focusRing(dv::Size size) {
    auto ring = dv::DrawNode::create();
    if (!ring) return nullptr;
    const float w = size.width + 2 * kRingMargin, h = size.height + 2 * kRingMargin;
    const std::vector<dv::Vec2> points = roundedRect(w, h, std::min({kRingCorner, w / 2, h / 2}));
    const int n = static_cast<int>(points.size());
    ring->drawPolygon(points.data(), n, dv::Color4F{0, 0, 0, 0}, kRingOuterWidth, kRingOuter);
    ring->drawPolygon(points.data(), n, dv::Color4F{0, 0, 0, 0}, kRingInnerWidth, kRingInner);
    ring->setContentSize(dv::Size(w, h));
    ring->setAnchorPoint({0.5f, 0.5f});
    return ring;
}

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
        if (closed) closed();
    });
}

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
    if (rows.empty())
        content.message = emptyText;
    else
        content.table = rows;
    return dv::Dialog::show(gameDialogStyle(), content);
}

}  // namespace dravolin::game
