// Dialog.h: a modal dialog drawn in the game window — a question (two buttons), a notice
// (one button), either with an optional table of rows — in the look the application gives.
//
// Contract
// - Dialog::show() puts the dialog on the running scene, above everything else (z-order
//   kZOrder; a later dialog lies above an earlier one). It covers the whole visible area
//   with a shade and centres a panel on it: the title, the message, the table and a row of
//   round buttons with their captions beneath.
// - While it is open nothing beneath it hears input: it claims and swallows every touch
//   that begins on the screen (its buttons take the touches on them), swallows the mouse
//   wheel and stops every key.
// - A button is pressed by touching it and releasing on it (the engine's menu rules).
// - Keys act on release, and only when the dialog saw the press (the release of the key
//   that opened it does nothing): the back key (Escape) answers no, or closes a notice;
//   Enter answers yes, or closes a notice. Tab, Shift+Tab and the arrows (on their press)
//   move a focus ring over the buttons (dv/Focus.h; the first such key shows it, on the
//   yes/OK button); while the ring shows, Enter and Space press the button it is on.
// - Assistive technology sees a "dialog" named by the title, holding the message, the
//   table's rows (cells joined by ", ") and the buttons ("dialog-no", "dialog-yes").
// - Answering closes the dialog at once (it leaves its scene), then calls the answer
//   function once: true for the yes/OK button and Enter, false for the no button and the
//   back key. A dialog whose scene goes away unanswered goes with it; it is never called.
// - The look comes in whole through DialogStyle: the engine draws no picture or font of
//   its own. The panel picture is cut in nine slices so that its corners and edges keep
//   their size at any panel size. A picture or font that cannot be loaded costs the log
//   line of its loader; the dialog is drawn without it (a plain panel, round buttons drawn
//   as discs) and still answers.
// - Text: '\n' breaks the message into lines and long lines wrap at spaces to the panel's
//   width. Table columns are as wide as their widest cell; every column but the last is
//   right-aligned (ranks, numbers), the last is left-aligned.
//
// Usage:
//     dv::DialogStyle style;            // the application's look, once
//     style.panelPicture = "panel.png";
//     style.textFont = "Text.ttf";
//     style.yesPicture = "btn_yes.png";
//     style.noPicture = "btn_no.png";
//     dv::DialogContent quit;
//     quit.title = "Quit";
//     quit.message = "Quit the game?";
//     quit.yesCaption = "Yes";
//     quit.noCaption = "No";
//     dv::Dialog::show(style, quit, [](bool yes) { if (yes) dv::platform::requestQuit(); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Node.h"

namespace dv {

class Menu;
class MenuItem;
class FocusGroup;

struct DialogStyle {
    Color4B shade{0, 0, 0, 150};               // over the whole scene beneath
    std::string panelPicture;                  // stretched in nine slices; empty: a plain panel
    float panelBorder = 40;                    // design units at each edge of the picture kept unscaled
    Color4B plainPanelColor{28, 84, 40, 240};  // the panel without a picture
    float panelWidth = 480;                    // design units; the height follows the content
    float padding = 32;                        // inside the panel, around the content
    float spacing = 18;                        // between title, message, table and buttons

    // A font is a bitmap font (".fnt") or a TrueType file. Sizes are the height of one line
    // of text in design units (a bitmap font is scaled to it).
    std::string titleFont;
    float titleSize = 46;
    Color3B titleColor = Color3B::white();
    std::string textFont;  // message, table and captions
    float textSize = 30;
    float captionSize = 26;
    Color3B textColor = Color3B::white();

    std::string yesPicture;  // round buttons; the pressed state is drawn darker
    std::string noPicture;
    float buttonSize = 96;                    // the buttons' width in design units
    float buttonGap = 70;                     // between the two buttons of a question
    Color4B plainYesColor{60, 170, 60, 255};  // discs drawn when a picture is missing
    Color4B plainNoColor{200, 60, 70, 255};
};

struct DialogContent {
    std::string title;
    std::string message;                          // may be empty
    std::vector<std::vector<std::string>> table;  // rows of cells, under the message
    std::string yesCaption = "OK";                // the default answer (Enter)
    std::string noCaption;                        // empty: a notice, with one button
};

class Dialog : public Layer {
public:
    using Answer = std::function<void(bool yes)>;
    static constexpr int kZOrder = 1 << 20;

    // A dialog that is not shown yet (add it to a scene yourself, or use show()).
    static Ptr<Dialog> create(const DialogStyle& style, const DialogContent& content, Answer answer = {});
    // Creates the dialog and puts it on the running scene; returns it, or null (one log
    // line, the answer never called) when no scene is running.
    static Dialog* show(const DialogStyle& style, const DialogContent& content, Answer answer = {});
    // The same on a given scene (or other full-screen node), for one not running yet.
    static Dialog* showOn(Node* parent, const DialogStyle& style, const DialogContent& content, Answer answer = {});

    // Answers as the buttons do: closes and calls the answer function. Once only.
    void answer(bool yes);
    bool isAnswered() const { return answered_; }
    bool isQuestion() const { return !content_.noCaption.empty(); }
    const DialogContent& getContent() const { return content_; }

    // The panel node and the buttons (the no button is null for a notice), for tests and
    // for an application that animates them.
    Node* getPanel() const { return panel_; }
    MenuItem* getYesButton() const { return yes_; }
    MenuItem* getNoButton() const { return no_; }
    FocusGroup* getFocusGroup() const { return focus_; }

    bool init() override;

private:
    void build();
    void addButtons(Node* panel, float cx);
    void describe();
    DialogStyle style_;
    DialogContent content_;
    Answer answerFn_;
    bool answered_ = false;
    std::vector<int> pressedKeys_;
    Node* panel_ = nullptr;
    Menu* menu_ = nullptr;
    MenuItem* yes_ = nullptr;
    MenuItem* no_ = nullptr;
    FocusGroup* focus_ = nullptr;
};

}  // namespace dv
