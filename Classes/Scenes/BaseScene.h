// BaseScene.h — the common frame of every full-screen scene of the game.
//
// Records the visible size and the scale factor at construction, lays the tiled background
// "bg_pattern_1.png" over the whole visible area as the scene's first child, offers the
// game's scene transitions (a 0.5 s fade through black) and answers two questions about
// the device's screen shape.
#pragma once

#include "dv/Base.h"
#include "dv/Node.h"

class BaseScene : public dv::Scene {
public:
    static constexpr const char* kBackgroundPicture = "bg_pattern_1.png";
    static constexpr float kTransitionSeconds = 0.5f;

    BaseScene();

    // The engine scene's own initialiser, then the background. False only when the
    // engine's initialiser fails.
    bool init() override;

    // Pushes `scene` behind a 0.5 s fade; this scene stays underneath.
    void moveToNewScene(dv::Ptr<dv::Scene> scene);
    // The same push as moveToNewScene.
    void pushToNewScene(dv::Ptr<dv::Scene> scene);
    // Replaces the running scene with `scene` behind a 0.5 s fade.
    void replaceToNewScene(dv::Ptr<dv::Scene> scene);

    // A portrait tablet screen: the device's pixel frame is a non-zero multiple of
    // 768 wide and 1024 high.
    bool isIpadDevice() const;
    // A short screen: not a tablet, and the current visible height / width is below 1.6.
    bool isSmallRatioDevice() const;

    // The two tests on given sizes (device frame in pixels, visible size in points).
    static bool isIpadScreen(const dv::Size& framePixels);
    static bool isSmallRatioScreen(const dv::Size& framePixels, const dv::Size& visible);

    // Filled by the constructor, never changed afterwards.
    const float visibleHeight;
    const float visibleWidth;
    const float halfVisibleHeight;
    const float halfVisibleWidth;
    const float scaleFactor;
};
