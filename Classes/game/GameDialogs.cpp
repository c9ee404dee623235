#include "game/GameDialogs.h"

#include <utility>

#include "game/GameConfig.h"

namespace dravolin::game {
namespace {

constexpr const char* kPanelPicture = "gameover_button_bg.png";
constexpr const char* kTitleFont = "defaultfont.fnt";
constexpr const char* kYesPicture = "btn_yes.png";
constexpr const char* kNoPicture = "btn_no.png";

}  // namespace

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
