// GameDialogs.h — the game's dialogs: the engine's modal dialog (dv/Dialog.h) in the game's
// look, the three kinds the game shows, and the options and "How to play" dialogs.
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

// The options (GameOptions.h): a notice titled "Options" whose rows are switches, each a
// menu item on the panel that changes its option, saves it at once and shows its new state:
//   "Undo: Off|On", "Hint: Off|On", "Opponent: Standard|Strong", "Two players: Off|On",
// and a last row "How to play" that opens that page over the options. OK or Escape closes.
// Opening it logs the options as they are ("options: undo off, hint on, opponent standard,
// two players off"); each change logs "options: NAME VALUE" (undo on, opponent strong, ...).
dv::Dialog* showOptions();
// The option rows of an options dialog, top to bottom (for tests and the focus order).
std::vector<dv::MenuItem*> optionRows(dv::Dialog* options);

// "How to play": three short steps, each a caption and a before-and-after row of cells
// drawn with the board's own cells and pieces: a copy, a jump and a capture. OK closes.
dv::Dialog* showHowToPlay();

}  // namespace dravolin::game
