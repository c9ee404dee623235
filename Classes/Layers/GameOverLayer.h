// GameOverLayer.h — the overlay that ends a match.
//
// "You Win" / "You Lose", the best score, a logo, a year badge and five image buttons
// (high score, replay, next level, rate, share). Everything starts transparent and comes in
// over about a second in three timed steps (startAction). Construction records the
// progress of a won match (unlock the next level, raise and submit the best score); a lost
// or drawn match changes nothing. A match played with help (OverlayRecord::record false:
// undo or hint used, another opponent, two players) records nothing, not even a win, and
// the overlay says so under its title: "Played with help: no record". Its title may be
// given (two players: "White Wins", "Black Wins", "Draw"). The factory only constructs: BaseLayer::init is never
// run, so the overlay hears neither touches of its own nor the back key.
//
// The keyboard's focus (dv/Focus.h, the group "focus") goes over leaderboard, share, rate,
// replay and next level; a screen reader reads the title, the best score and those buttons.
//
// The overlay knows nothing of the scene below it: replay, next level and share go to the
// OverlayActions it is made with (an empty one is skipped). Replay and next may leave the
// scene; the scene decides whether it still may (another way out may have been taken in the
// same frame).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Layers/BaseLayer.h"

namespace dv {
class MenuItem;
class Ref;
}  // namespace dv

struct OverlayActions {
    std::function<void()> replay;  // play the same level again
    std::function<void()> next;    // play the next level (only offered when it is enabled)
    std::function<void()> share;   // share a picture of the result
};

// Whether the result counts, and the title when it is not the player's own.
struct OverlayRecord {
    bool record = true;
    std::string title;  // empty: "You Win" or "You Lose"
};

class GameOverLayer : public BaseLayer {
public:
    static constexpr const char* kNoRecordText = "Played with help: no record";

    // The static factory: constructs the overlay (and records the progress); never null.
    static dv::Ptr<GameOverLayer> init(bool won, int score, int level, OverlayActions actions = {},
                                       OverlayRecord record = {});
    using BaseLayer::init;

    GameOverLayer(bool won, int score, int level, OverlayActions actions = {}, OverlayRecord record = {});

    void startAction();
    void willAppearLayer();
    void willShowButtonBg();
    void willShowButton();
    void startUpdateBestScore(int score);

    void onHighScoreMenu(dv::Ref* sender);
    void onReplayMenu(dv::Ref* sender);
    void onNextMenu(dv::Ref* sender);
    void onRateMenu(dv::Ref* sender);
    void onShareMenu(dv::Ref* sender);
    void resetMenuBtn(dv::Ref* sender);

    bool isNextEnabled() const { return nextEnabled; }

private:
    void addNoRecordNote();  // "Played with help: no record", faded in with the buttons
    void addFocusOrder(const std::vector<dv::MenuItem*>& upperThenLower);
    OverlayActions actions;
    bool nextEnabled = false;
};
