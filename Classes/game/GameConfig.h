// GameConfig.h — the game's constants that the engine is started with.
//
// The engine holds none of its own: the design resolution (fixed width), the window title
// and the font of the text buttons reach it through dv::RuntimeConfig. The application
// start (AppDelegate) sets the same design resolution and font again on launch.
//
//     dv::RuntimeConfig config = dravolin::game::runtimeConfig();
//     config.headless = true;
//     config.assetRoot = dir;
//     dv::Runtime runtime(config);
#pragma once

#include "dv/Runtime.h"

namespace dravolin::game {

inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 1136;
inline constexpr const char* kWindowTitle = "Dravolin";
inline constexpr const char* kTextButtonFont = "Marker Felt.ttf";

inline dv::RuntimeConfig runtimeConfig() {
    dv::RuntimeConfig config;
    config.designWidth = kDesignWidth;
    config.designHeight = kDesignHeight;
    config.windowTitle = kWindowTitle;
    config.textButtonFont = kTextButtonFont;
    return config;
}

}  // namespace dravolin::game
