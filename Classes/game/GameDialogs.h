// GameDialogs.h — the game's dialogs: the engine's modal dialog (dv/Dialog.h) in the game's
// look, and the three kinds the game shows.
//
// The look: the game-over panel ("gameover_button_bg.png") as the frame, the title in the
// bitmap font ("defaultfont.fnt"), the text in the text-button font (GameConfig.h) and the
// round buttons "btn_yes.png" and "btn_no.png"; the focus ring of every menu (focusRing).
//
// Each call puts the dialog on the running scene and returns at once (the dialog, or null
// when no scene runs); the dialog is modal for the player, not for the caller. It is drawn
// in headless runs too, where Escape/Enter and taps answer it as in the window.
//
// Usage (say, from the settings code, once per run):
//     dravolin::game::showNotice("Progress not saved", "The game could not write its save file.");
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Dialog.h"

namespace dravolin::game {

dv::DialogStyle gameDialogStyle();

// The keyboard's focus ring in the game's look (dv::focus::setRingMaker): a rounded gold
// frame on the title's green, 10 units outside an item of `size`.
dv::Ptr<dv::Node> focusRing(dv::Size size);

// A notice: a title, a message and an OK button; Escape and Enter close it too. `closed`
// runs once when it is closed. Writes the log line "notice: TITLE: MESSAGE".
dv::Dialog* showNotice(const std::string& title, const std::string& message, std::function<void()> closed = {});

// A question with Yes and No: `answer` gets true for Yes (the button or Enter), false for
// No (the button, Escape or the back key).
dv::Dialog* askYesNo(const std::string& title, const std::string& question, std::function<void(bool yes)> answer);

// A table of rows under a title, with an OK button; `emptyText` stands for no rows.
dv::Dialog* showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                      const std::string& emptyText);

}  // namespace dravolin::game
