// The eight services of the host application, one member per host method.
//
// AdmobHelper and GameCenterHelper forward to the active implementation (see HostRouter.h):
// the Java host through JNI, the host of the game window (LocalHost, or WebHost on the page),
// or the headless logging host.
#pragma once

#include <string_view>

namespace dravolin::host {

struct HostServices {
    virtual ~HostServices();

    virtual void showAd() = 0;
    virtual void hideAd() = 0;
    virtual void showFullAd() = 0;
    // `path` is UTF-8 text (not necessarily valid).
    virtual void showShareImagePath(std::string_view path) = 0;
    virtual void submitScore(int score) = 0;
    virtual void showLeaderBoard() = 0;
    virtual void confirmQuitApp() = 0;
    virtual void openRatePage() = 0;
};

}  // namespace dravolin::host
