// Leaderboard, sharing, rating and quitting through the host application. Each operation
// calls one static method of the host class and returns; nothing comes back:
//   showShareOption(path) -> "showShareImagePath" "(Ljava/lang/String;)V"
//   submitScore(score)    -> "submitScore"        "(I)V"
//   showLeaderBoard()     -> "showLeaderBoard"    "()V"
//   confirmQuit()         -> "confirmQuitApp"     "()V"
//   openRatePage()        -> "openRatePage"       "()V"
// See host/HostRouter.h for which host serves the call.
#pragma once

#include "host/HostClass.h"

class GameCenterHelper {
public:
    GameCenterHelper() = delete;

    // The JNI path of the host class (shared with AdmobHelper).
    static constexpr const char* classPath = dravolin::host::kHostActivityClass;

    // Offers the picture at `path` (zero-terminated UTF-8; null counts as empty) for sharing.
    static void showShareOption(const char* path);
    // Posts `score` to the leaderboard.
    static void submitScore(int score);
    static void showLeaderBoard();
    // Asks the user whether to quit, and quits if so.
    static void confirmQuit();
    // Opens the page where the user rates the game.
    static void openRatePage();
};
