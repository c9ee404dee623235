// AppDelegate.h — the application object the platform calls on launch, on entering the
// background and on returning to the foreground.
//
// On launch: the sound effects, the rendering view "Maingamea" at the design resolution
// 640 x 1136 (fixed width), the scale factor into the progress store, RGBA8888 textures,
// content scale, no statistics, 1/60 s frames, "Marker Felt.ttf" for text items, and the
// level selection as the first scene, with the saved match, if any, opened over it. Background stops the frame loop,
// foreground restarts it (so pending delays, e.g. a computer turn, wait meanwhile).
#pragma once

#include <string>
#include <vector>

#include "dv/Services.h"

class AppDelegate : public dv::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    void configureWindow() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Every asset file the game loads by name, for a check of an asset folder before
    // launch (the game itself plays on without any one of them, with a log line).
    static const std::vector<std::string>& assetNames();
};
