// GameFrames.h — how many frames the headless game needs for its timed steps, taken from
// the game's own durations. Every headless frame is exactly 1/60 s (dv::Runtime::frames).
#pragma once

#include "Scenes/BaseScene.h"

namespace testsupport {

constexpr int kFramesPerSecond = 60;

// Frames to wait after a scene change behind the game's fade (BaseScene::kTransitionSeconds:
// opening a match, replay, next level) until the new scene runs and takes input: the frame
// that applies the change, the fade's own frames, and some to spare.
constexpr int kFadeFrames = static_cast<int>(BaseScene::kTransitionSeconds * kFramesPerSecond) + 15;

}  // namespace testsupport
