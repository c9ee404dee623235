// GameOverLayer.h — the overlay that ends a match.
//
// "You Win" / "You Lose", the best score, a logo, a year badge and five image buttons
// (high score, replay, next level, rate, share). Everything starts transparent and comes in
// over about a second in three timed steps (startAction). Construction records the
// progress of a won match (unlock the next level, raise and submit the best score); a lost
// or drawn match changes nothing. The factory only constructs: BaseLayer::init is never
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

class GameOverLayer : public BaseLayer {
public:
    // The static factory: constructs the overlay (and records the progress); never null.
    static dv::Ptr<GameOverLayer> init(bool won, int score, int level, OverlayActions actions = {});
    using BaseLayer::init;

    GameOverLayer(bool won, int score, int level, OverlayActions actions = {});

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
    void addFocusOrder(const std::vector<dv::MenuItem*>& upperThenLower);
    OverlayActions actions;
    bool nextEnabled = false;
};
