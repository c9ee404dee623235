/*
 * Serves the game's host requests on the desktop: scores, shared pictures, the quit question and
 * the rate page. Requests go to headlessHost_ first, and in a headless run they end there, with no
 * dialog, no external program and no leaderboard file touched. Otherwise the work goes through
 * HostPlatform, which shows the dialogs and opens files and pages. The leaderboard is not cached:
 * each submitted score reads the file, adds to it and writes it whole.
 */
#include "host/DesktopHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "AtomicFile.h"
#include "DebugLog.h"
#include "ReadFile.h"
#include "host/HostPlatform.h"

namespace dravolin::host {
namespace {

bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// Rank, score and date of each entry, best first.
std::vector<std::vector<std::string>> leaderboardRows(const Leaderboard& board) {
    std::vector<std::vector<std::string>> rows;
    // Ranks simply count the rows, so two equal scores get "1." and "2." and do not share a rank.
    int rank = 1;
    for (const auto& entry : board.entries())
        rows.push_back({std::to_string(rank++) + ".", std::to_string(entry.score), entry.date});
    return rows;
}

}  // namespace

const std::string& homePageUrl() {
#ifndef DRAVOLIN_HOMEPAGE_URL
#error "DRAVOLIN_HOMEPAGE_URL (the build's home page, may be empty) comes from cmake/host.cmake"
#endif
    // Worked out once, on the first call. A build value that is no web address becomes empty,
    // which openRatePage() takes as having no page.
    static const std::string url = isWebAddress(DRAVOLIN_HOMEPAGE_URL) ? DRAVOLIN_HOMEPAGE_URL : "";
    return url;
}

// The platform is kept by reference and must outlive this host. An empty date source is replaced
// by localIsoDate, so today_ can be called without a check.
DesktopHost::DesktopHost(HostPlatform& platform, DateSource today)
    : platform_(platform), today_(today ? std::move(today) : DateSource(localIsoDate)) {}

// An address that is not http(s) falls back to the build's home page, which may itself be empty;
// the previous rate page is not kept.
void DesktopHost::setRatePageUrl(std::string url) {
    if (!isWebAddress(url)) {
        dravolinLog("host: ignoring rate page \"%s\" (not an http(s) address)", url.c_str());
        url = homePageUrl();
    }
    ratePageUrl_ = std::move(url);
}

bool DesktopHost::headless() const { return platform_.headless(); }

std::string DesktopHost::leaderboardPath() const {
    std::string dir = platform_.writablePath();
    // An empty result tells callers that there is nowhere to store scores. Without this check, the
    // name would end up in the root directory.
    if (dir.empty()) return {};
    if (dir.back() != '/') dir += '/';
    return dir + kLeaderboardFileName;
}

DesktopHost::StoredBoard DesktopHost::readLeaderboard() const {
    StoredBoard stored;
    const std::string path = leaderboardPath();
    if (path.empty()) return stored;
    auto file = dravolin::store::readRegularFile(path, kLeaderboardMaxBytes);
    // A missing file is an ordinary first run: an empty board that is not marked damaged, so
    // submitScore() writes a new file without moving anything aside.
    if (file.status == dravolin::store::ReadStatus::Missing) return stored;
    if (file.status != dravolin::store::ReadStatus::Read) {
        dravolinLog("host: cannot read the leaderboard %s (%s); using an empty one", path.c_str(),
                    file.problem.c_str());
        stored.damaged = true;
        return stored;
    }
    auto parsed = Leaderboard::parse(file.bytes);
    stored.board = std::move(parsed.board);
    // A single bad line is enough to mark the board damaged, though the good lines are still used.
    stored.damaged = !parsed.badLines.empty();
    // One line per bad line, but a binary file does not flood the log.
    constexpr size_t kShownBadLines = 3;
    // With 5 bad lines, the first 3 are logged in full and one more line says that 2 were skipped.
    for (size_t i = 0; i < parsed.badLines.size() && i < kShownBadLines; ++i) {
        dravolinLog("host: leaderboard %s line %d skipped: %s", path.c_str(), parsed.badLines[i].line,
                    parsed.badLines[i].reason.c_str());
    }
    if (parsed.badLines.size() > kShownBadLines) {
        dravolinLog("host: leaderboard %s: %zu more bad lines skipped", path.c_str(),
                    parsed.badLines.size() - kShownBadLines);
    }
    return stored;
}

void DesktopHost::showAd() { headlessHost_.showAd(); }
void DesktopHost::hideAd() { headlessHost_.hideAd(); }
void DesktopHost::showFullAd() { headlessHost_.showFullAd(); }

// Returns whether there is a picture to tell the player about, not whether a viewer opened: a
// failed openExternal() is logged and still gives true. Headless runs, and paths that name no
// regular file, give false.
bool DesktopHost::openSharedPicture(std::string_view path) {
    headlessHost_.showShareImagePath(path);
    if (headless()) return false;
    const std::string file(path);
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        dravolinLog("host: no picture to open at \"%s\"", file.c_str());
        return false;
    }
    if (!platform_.openExternal(file)) dravolinLog("host: cannot open the picture %s", file.c_str());
    return true;
}

void DesktopHost::showShareImagePath(std::string_view path) {
    // Whether or not a viewer opens, the player learns where the picture is.
    if (openSharedPicture(path)) platform_.showMessage(kShareTitle, kSavedToText + std::string(path));
}

void DesktopHost::submitScore(int score) {
    headlessHost_.submitScore(score);
    if (headless()) return;
    const std::string path = leaderboardPath();
    if (path.empty()) {
        dravolinLog("host: no writable directory; score %d not kept", score);
        return;
    }
    StoredBoard stored = readLeaderboard();
    // When add() returns false the file is left exactly as it is; even a damaged one is neither
    // moved nor rewritten.
    if (!stored.board.add(score, today_())) return;
    if (stored.damaged) {
        // The file was not read whole: keep it beside the new board rather than overwrite it.
        const std::string aside = path + kLeaderboardAsideSuffix;
        // The move has to succeed before the new board is written. If it fails, the score is given
        // up, because writing would destroy the lines that could not be read.
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            dravolinLog("host: cannot move the damaged leaderboard %s aside (%s); score %d not kept", path.c_str(),
                        std::strerror(errno), score);
            return;
        }
        dravolinLog("host: the damaged leaderboard is kept as %s", aside.c_str());
    }
    // Only after a damaged file is out of the way is the path written, with the readable entries
    // and the new score together.
    const auto saved = dravolin::store::writeFileAtomically(path, stored.board.toText());
    if (!saved.saved) dravolinLog("host: cannot save %s: %s", path.c_str(), saved.problem.c_str());
}

void DesktopHost::showLeaderBoard() {
    headlessHost_.showLeaderBoard();
    if (headless()) return;
    platform_.showTable(kLeaderboardTitle, leaderboardRows(loadLeaderboard()), kNoScoresText);
}

void DesktopHost::confirmQuitApp() {
    headlessHost_.confirmQuitApp();
    if (headless()) return;
    // The platform outlives the host and any dialog it shows.
    HostPlatform& platform = platform_;
    // The answer may come long after this call has returned, so the lambda captures the platform
    // and not `this`.
    platform.askYesNo(kQuitTitle, kQuitQuestion, [&platform](bool yes) {
        if (yes) platform.requestQuit();
    });
}

void DesktopHost::openRatePage() {
    headlessHost_.openRatePage();
    if (headless()) return;
    // Without a page the player gets a message in place of a button that seems to do nothing.
    if (ratePageUrl_.empty()) {
        dravolinLog("host: no home page to rate on (the build names none: DRAVOLIN_HOMEPAGE)");
        platform_.showMessage(kRateTitle, kNoHomePageText);
        return;
    }
    if (!platform_.openExternal(ratePageUrl_)) dravolinLog("host: cannot open %s", ratePageUrl_.c_str());
}

}  // namespace dravolin::host
