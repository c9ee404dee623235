// Host services of the game as a web page.
//
// - advertisements: their "host NAME" log lines only;
// - submitScore, showLeaderBoard: the local top ten in "leaderboard.txt", shown in the
//   game's own dialog, exactly as the local host keeps and shows them;
// - openRatePage: the store page (kStoreRatePageUrl) through the platform's openExternal
//   (on the page: a new tab that cannot reach back, "noopener");
// - showShareImagePath: the picture through openExternal (on the page: the Web Share API
//   with the JPEG file, or a download under the picture's name);
// - confirmQuitApp: the desktop's Yes/No question in the game's own dialog; Yes quits
//   (the platform's requestQuit: on the page, the engine stops and the page leaves, going
//   back past its own history entries, or closing an installed app's window).
// Every call writes its "host NAME [ARG]" line first, as every host does.
#pragma once

#include <utility>

#include "host/HeadlessHost.h"
#include "host/HostServices.h"
#include "host/LocalHost.h"

namespace dravolin::host {

class WebHost final : public HostServices {
public:
    // `platform` must outlive the host.
    explicit WebHost(HostPlatform& platform, LocalHost::DateSource today = localIsoDate)
        : local_(platform, std::move(today)) {
        local_.setRatePageUrl(kStoreRatePageUrl);
    }

    // The local host inside: the leaderboard, the dialogs and their settings.
    LocalHost& localHost() { return local_; }

    void showAd() override { local_.showAd(); }
    void hideAd() override { local_.hideAd(); }
    void showFullAd() override { local_.showFullAd(); }
    // The browser's share sheet or download says where the picture went: no notice.
    void showShareImagePath(std::string_view path) override { local_.openSharedPicture(path); }
    void submitScore(int score) override { local_.submitScore(score); }
    void showLeaderBoard() override { local_.showLeaderBoard(); }
    void confirmQuitApp() override { local_.confirmQuitApp(); }
    void openRatePage() override { local_.openRatePage(); }

private:
    LocalHost local_;
};

}  // namespace dravolin::host
