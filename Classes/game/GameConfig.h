// GameConfig.h — the game's constants that the engine is started with.
//
// The engine holds none of its own: the design resolution (fixed width), the window title,
// class and icon and the font of the text buttons reach it through dv::RuntimeConfig. The application
// start (AppDelegate) sets the same design resolution and font again on launch.
//
//     dv::RuntimeConfig config = dravolin::game::runtimeConfig();
//     config.headless = true;
//     config.assetRoot = dir;
//     dv::Runtime runtime(config);
#pragma once

#include <string>

#include "dv/Runtime.h"

namespace dravolin::game {

inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 1136;
inline constexpr const char* kWindowTitle = "Dravolin";
inline constexpr const char* kTextButtonFont = "Marker Felt.ttf";
// The window's class: the name of the desktop entry (packaging/org.dravolin.Dravolin.desktop,
// whose StartupWMClass is the same), so docks pair the running window with the entry.
inline constexpr const char* kAppId = "org.dravolin.Dravolin";
// The window icon's pixel sizes, "window_icon_<size>.png" each (assets/manifest.json,
// "windowIcons": the logo's hexagon mark).
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

inline dv::RuntimeConfig runtimeConfig() {
    dv::RuntimeConfig config;
    config.designWidth = kDesignWidth;
    config.designHeight = kDesignHeight;
    config.windowTitle = kWindowTitle;
    config.textButtonFont = kTextButtonFont;
    config.appId = kAppId;
    for (int size : kWindowIconSizes) config.windowIcons.push_back("window_icon_" + std::to_string(size) + ".png");
    return config;
}

}  // namespace dravolin::game
