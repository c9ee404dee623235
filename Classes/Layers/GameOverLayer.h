// GameOverLayer.h — the overlay that ends a match.
//
// "You Win" / "You Lose", the best score, a logo, a year badge and five image buttons
// (high score, replay, next level, rate, share). Everything starts transparent and comes in
// over about a second in three timed steps (startAction). Construction records the
// progress of a won match (unlock the next level, raise and submit the best score); a lost
// or drawn match changes nothing. The factory only constructs: BaseLayer::init is never
// run, so the overlay hears neither touches of its own nor the back key.
#pragma once

#include "Layers/BaseLayer.h"

namespace dv {
class Ref;
}

class GameOverLayer : public BaseLayer {
public:
    // The static factory: constructs the overlay (and records the progress); never null.
    static dv::Ptr<GameOverLayer> init(bool won, int score, int level);
    using BaseLayer::init;

    GameOverLayer(bool won, int score, int level);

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
    bool nextEnabled = false;
};
