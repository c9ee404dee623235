/*
 * Forwards each request to the host that activeHost() returns at the time of the call, so no host
 * is remembered here between calls.
 */
#include "GameCenterHelper.h"

#include "host/HostRouter.h"

void GameCenterHelper::showShareOption(const char* path) {
    dravolin::host::activeHost().showShareImagePath(path != nullptr ? path : "");
}
void GameCenterHelper::submitScore(int score) { dravolin::host::activeHost().submitScore(score); }
void GameCenterHelper::showLeaderBoard() { dravolin::host::activeHost().showLeaderBoard(); }
void GameCenterHelper::confirmQuit() { dravolin::host::activeHost().confirmQuitApp(); }
void GameCenterHelper::openRatePage() { dravolin::host::activeHost().openRatePage(); }
