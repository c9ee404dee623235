// Host services of a game that runs on its own, with no phone app around it (the desktop game;
// the web page wraps it in WebHost): its own leaderboard, its own dialogs, the system's opener.
//
// - advertisements: none; each call writes its "host NAME" debug-log line only;
// - submitScore: enters the score into the local leaderboard (Leaderboard.h) kept in
//   "leaderboard.txt" in the writable directory, replaced crash-safe on every change.
//   Reading keeps every good line: a bad line is skipped with one log line, and of a file
//   over 64 KiB its first lines up to that size are read. Such a damaged file is never
//   overwritten: the next change keeps it aside as "leaderboard.txt.bad-<UTC time>"
//   (store/SetAside.h) and writes the good entries with the new score. A file that cannot be
//   read at all (no permission, a read error, no regular file) counts as an empty board and
//   is never moved nor saved over. Each save re-reads the file under the directory's lock
//   and writes the merge of both boards (ProgressMerge.h), so two games on one directory
//   keep each other's scores. A score that cannot be kept (an unreadable board, a failed
//   write, a damaged file that cannot be moved aside) is told to the player once per run,
//   in a notice (kLeaderboardNoticeTitle), as is a damaged file mended;
// - showLeaderBoard: the board (rank, score, date) as a table in the game window;
// - confirmQuitApp: a Yes/No question in the game window, quitting on Yes;
// - openRatePage: the game's page (ratePageUrl(), an http(s) address) in the browser: by
//   default its home page, the one the build names in the AppStream metainfo
//   (homePageUrl()); a build that names none says so in a notice instead;
// - showShareImagePath: logs the path, opens the picture in the system's viewer and says in
//   a notice where it was saved ("Saved to PATH").
// Every call writes its "host NAME [ARG]" line first. With a headless platform the calls
// do nothing else, exactly like HeadlessHost.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/HeadlessHost.h"
#include "host/HostServices.h"
#include "host/Leaderboard.h"

namespace dravolin::host {

struct HostPlatform;

// The store page the web page's rate button opens (WebHost.h).
inline constexpr const char* kStoreRatePageUrl = "https://play.google.com/store/apps/details?id=org.dravolin.game";
inline constexpr const char* kRateTitle = "Rate Dravolin";
inline constexpr const char* kNoHomePageText = "This copy of Dravolin names no home page to rate it on.";
inline constexpr const char* kShareTitle = "Share";
inline constexpr const char* kSavedToText = "Saved to ";
inline constexpr const char* kLeaderboardFileName = "leaderboard.txt";
inline constexpr const char* kLeaderboardNoticeTitle = "Leaderboard";
inline constexpr std::size_t kLeaderboardMaxBytes = 64 * 1024;  // ten lines are under 200 bytes
inline constexpr const char* kLeaderboardTitle = "Leaderboard";
inline constexpr const char* kNoScoresText = "No scores yet.";
inline constexpr const char* kQuitTitle = "Quit Dravolin";
inline constexpr const char* kQuitQuestion = "Do you want to quit the game?";

// The game's home page as the build names it (the CMake setting DRAVOLIN_HOMEPAGE, which is
// also the metainfo's <url type="homepage"> and the package's Homepage); empty when the
// build names none.
const std::string& homePageUrl();

class LocalHost final : public HostServices {
public:
    using DateSource = std::function<std::string()>;

    // `platform` must outlive the host. `today` yields the date stored with a new score.
    explicit LocalHost(HostPlatform& platform, DateSource today = localIsoDate);

    // The rate page setting; anything but an http:// or https:// address is ignored
    // (with one log line) in favour of homePageUrl().
    void setRatePageUrl(std::string url);
    const std::string& ratePageUrl() const { return ratePageUrl_; }

    // The leaderboard file, or empty when the platform reports no writable directory.
    std::string leaderboardPath() const;
    struct StoredBoard {
        Leaderboard board;        // the good entries
        bool damaged = false;     // some lines could not be read, or it is over the limit
        bool unreadable = false;  // it is there but cannot be read at all
        std::string problem;      // why, in words
    };
    // The board as stored now; logs what it could not read.
    StoredBoard readLeaderboard() const;
    Leaderboard loadLeaderboard() const { return readLeaderboard().board; }

    // The sharing's first half, without the notice: the log line, and the picture opened
    // when it is there. False when there is no picture at `path`.
    bool openSharedPicture(std::string_view path);

    void showAd() override;
    void hideAd() override;
    void showFullAd() override;
    void showShareImagePath(std::string_view path) override;
    void submitScore(int score) override;
    void showLeaderBoard() override;
    void confirmQuitApp() override;
    void openRatePage() override;

private:
    bool headless() const;
    void tellOnce(const std::string& text);

    HostPlatform& platform_;
    DateSource today_;
    std::string ratePageUrl_ = homePageUrl();
    HeadlessHost headlessHost_;
    bool told_ = false;
};

}  // namespace dravolin::host
