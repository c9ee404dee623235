// GameFrames.h — how many frames the headless game needs for its timed steps, taken from
// the game's own durations. Every headless frame is exactly 1/60 s (dv::Runtime::frames).
//
// The generated scripts are made of these counts (tests/game/scripts/, the web match plans,
// the resume kill plan): a changed count changes every script made with it, which then has
// to be generated and committed again.
#pragma once

#include "Layers/MainGameLayer.h"
#include "Scenes/BaseScene.h"

namespace testsupport {

constexpr int kFramesPerSecond = 60;

// Frames to wait after a scene change behind the game's fade (BaseScene::kTransitionSeconds:
// opening a match, replay, next level) until the new scene runs and takes input: the frame
// that applies the change, the fade's own frames, and some to spare.
constexpr int kFadeFrames = static_cast<int>(BaseScene::kTransitionSeconds * kFramesPerSecond) + 15;

// A turn against the computer, from the tap that makes the player's move (MainGameLayer's
// timeline): the player's move animated at once; the computer's answer applied to the board
// and the match saved at 0.8 s, the answer played and the turn given back to the player at
// 1.2 s; then the answer's slide (0.25 s) and the fade-in of the pieces it converts (0.5 s).
// Two counts, for two needs:
//   kTurnFrames      the whole turn with its animations, ended at 1.7 s (102 frames), and
//                    some to spare: the board stands at rest, as a screenshot of it and a
//                    page waiting to come to rest need it (the whole-game scripts, the web
//                    match plans). The mini map's 1 s blink of the answer's target may still
//                    run.
//   kTurnBackFrames  the turn back with the player and the answer's slide ended, at 1.45 s
//                    (87 frames), and a few to spare; the converted pieces still fade in.
//                    Enough for the next tap and for the saved match (the resume tests and
//                    the resume kill plan), not for a picture of the board.
constexpr int kTurnFrames = 110;
constexpr int kTurnBackFrames = 90;

// The result overlay's appearance: made when the match ends, it comes in over its timed steps
// and stands at rest about 1.2 s later (GameOverLayer::startAction); some to spare.
constexpr int kOverlayFrames = 90;

namespace turn_detail {
constexpr float kAnswerPlayedSeconds =
    MainGameLayer::kComputerDelay + MainGameLayer::kComputerGrowSeconds + MainGameLayer::kComputerPauseSeconds;
}  // namespace turn_detail

static_assert(static_cast<float>(kTurnFrames) >=
                  (turn_detail::kAnswerPlayedSeconds + MainGameLayer::kConvertFadeSeconds) * kFramesPerSecond,
              "kTurnFrames ends before the computer's answer has faded in its converted pieces");
static_assert(static_cast<float>(kTurnBackFrames) >=
                  (turn_detail::kAnswerPlayedSeconds + MainGameLayer::kSlideSeconds) * kFramesPerSecond,
              "kTurnBackFrames ends before the computer's answer has slid into place");

}  // namespace testsupport
