/*
 * Serves the game's host calls on the machine itself, with dialogs from the platform and a
 * leaderboard file in its writable directory. Each service first logs its line through
 * headlessHost_; the ad calls end there, and the others go on only when the platform has a window.
 * Submitting a score reads the file, tries the score on that board and, if it enters, merges the
 * result into the file as it stands by then. boardOf judges the file's bytes for both reads, so
 * they agree on what is missing, unreadable or damaged.
 */
#include "host/LocalHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "AtomicFile.h"
#include "DebugLog.h"
#include "MergedSave.h"
#include "ProgressMerge.h"
#include "ReadFile.h"
#include "host/HostPlatform.h"

namespace dravolin::host {
namespace {

bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// Rank, score and date of each entry, best first.
std::vector<std::vector<std::string>> leaderboardRows(const Leaderboard& board) {
    std::vector<std::vector<std::string>> rows;
    int rank = 1;
    // A best score of 900 gives the row "1.", "900" and its date.
    for (const auto& entry : board.entries())
        rows.push_back({std::to_string(rank++) + ".", std::to_string(entry.score), entry.date});
    return rows;
}

}  // namespace

const std::string& homePageUrl() {
#ifndef DRAVOLIN_HOMEPAGE_URL
#error "DRAVOLIN_HOMEPAGE_URL (the build's home page, may be empty) comes from cmake/host.cmake"
#endif
    static const std::string url = isWebAddress(DRAVOLIN_HOMEPAGE_URL) ? DRAVOLIN_HOMEPAGE_URL : "";
    return url;
}

// An empty DateSource is replaced by localIsoDate, because calling an empty std::function throws.
LocalHost::LocalHost(HostPlatform& platform, DateSource today)
    : platform_(platform), today_(today ? std::move(today) : DateSource(localIsoDate)) {}

void LocalHost::setRatePageUrl(std::string url) {
    // A rejected address does not keep the previous one: the build's home page takes its place.
    if (!isWebAddress(url)) {
        dravolinLog("host: ignoring rate page \"%s\" (not an http(s) address)", url.c_str());
        url = homePageUrl();
    }
    ratePageUrl_ = std::move(url);
}

bool LocalHost::headless() const { return platform_.headless(); }

std::string LocalHost::leaderboardPath() const {
    std::string dir = platform_.writablePath();
    // An empty path means there is nowhere to store scores. readLeaderboard then gives an empty
    // board, and submitScore gives up before it reads.
    if (dir.empty()) return {};
    if (dir.back() != '/') dir += '/';
    return dir + kLeaderboardFileName;
}

namespace {

// The good entries of a leaderboard file's bytes, and how it read.
LocalHost::StoredBoard boardOf(const dravolin::store::ReadFileResult& file, const std::string& path) {
    using dravolin::store::ReadStatus;
    LocalHost::StoredBoard stored;
    // A missing file is the normal state before the first score, so it is neither logged nor
    // marked as damaged.
    if (file.status == ReadStatus::Missing) return stored;
    if (dravolin::store::cannotBeRead(file.status)) {
        dravolinLog("host: cannot read the leaderboard %s (%s); it is not saved over", path.c_str(),
                    file.problem.c_str());
        // submitScore stops on this flag, both before and during the merge, so that bytes which
        // could not be read are not replaced by a new board.
        stored.unreadable = true;
        stored.problem = file.problem;
        return stored;
    }
    std::string_view text = file.bytes;
    if (file.status == ReadStatus::TooLarge) {
        // Its first lines up to the limit are read; the last, cut one is not.
        const size_t lastLineEnd = text.rfind('\n');
        // A cut line could still parse, but with a wrong value, so only whole lines are kept: "50
        // 2024-01-02\n40 2024-0" is shortened to its first 14 bytes. Without a newline nothing is
        // left.
        text = text.substr(0, lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1);
        dravolinLog("host: the leaderboard %s %s; its first lines are read", path.c_str(), file.problem.c_str());
        stored.damaged = true;
        stored.problem = file.problem;
    }
    auto parsed = Leaderboard::parse(text);
    stored.board = std::move(parsed.board);
    // A file that is too large keeps that as its stated problem, even if it has bad lines as well.
    if (!parsed.badLines.empty() && !stored.damaged) {
        stored.damaged = true;
        stored.problem = std::to_string(parsed.badLines.size()) +
                         (parsed.badLines.size() == 1 ? " line is no entry" : " lines are no entries");
    }
    // One line per bad line, but a binary file does not flood the log.
    constexpr size_t kShownBadLines = 3;
    for (size_t i = 0; i < parsed.badLines.size() && i < kShownBadLines; ++i) {
        dravolinLog("host: leaderboard %s line %d skipped: %s", path.c_str(), parsed.badLines[i].line,
                    parsed.badLines[i].reason.c_str());
    }
    // With five bad lines, three are logged one by one and this line reports 2 more.
    if (parsed.badLines.size() > kShownBadLines) {
        dravolinLog("host: leaderboard %s: %zu more bad lines skipped", path.c_str(),
                    parsed.badLines.size() - kShownBadLines);
    }
    return stored;
}

std::string fileNameOf(const std::string& path) {
    // A path without a slash is returned whole; "/data/scores.txt" gives "scores.txt".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LocalHost::StoredBoard LocalHost::readLeaderboard() const {
    const std::string path = leaderboardPath();
    if (path.empty()) return {};
    return boardOf(dravolin::store::readRegularFile(path, kLeaderboardMaxBytes, dravolin::store::OverLimit::KeepPrefix),
                   path);
}

void LocalHost::tellOnce(const std::string& text) {
    // A game that saves nothing has told the player so at its start.
    if (told_ || dravolin::store::savingOffFor(leaderboardPath())) return;
    told_ = true;
    platform_.showMessage(kLeaderboardNoticeTitle, text);
}

void LocalHost::showAd() { headlessHost_.showAd(); }
void LocalHost::hideAd() { headlessHost_.hideAd(); }
void LocalHost::showFullAd() { headlessHost_.showFullAd(); }

// True means that there is a picture to tell the player about, not that a viewer opened: a failed
// openExternal is only logged. False comes from a headless run or from a path that names no
// regular file.
bool LocalHost::openSharedPicture(std::string_view path) {
    headlessHost_.showShareImagePath(path);
    if (headless()) return false;
    // stat needs a terminated string, which a string_view does not promise.
    const std::string file(path);
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        dravolinLog("host: no picture to open at \"%s\"", file.c_str());
        return false;
    }
    if (!platform_.openExternal(file)) dravolinLog("host: cannot open the picture %s", file.c_str());
    return true;
}

void LocalHost::showShareImagePath(std::string_view path) {
    // Whether or not a viewer opens, the player learns where the picture is.
    if (openSharedPicture(path)) platform_.showMessage(kShareTitle, kSavedToText + std::string(path));
}

void LocalHost::submitScore(int score) {
    headlessHost_.submitScore(score);
    if (headless()) return;
    const std::string path = leaderboardPath();
    if (path.empty()) {
        dravolinLog("host: no writable directory; score %d not kept", score);
        return;
    }
    // This first read takes no lock; it finds out whether the score would enter the board at all.
    StoredBoard mine = readLeaderboard();
    if (mine.unreadable) {
        tellOnce("Your scores can't be read: " + mine.problem + ". This game will not keep its scores.");
        return;
    }
    // A repeated or too low score ends here, so the file is not written for it. That is the common
    // case, as the game submits its best score after every match.
    if (!mine.board.add(score, today_())) return;
    // Under the directory's lock: what another game stored since is read again and kept,
    // and a damaged file goes aside (its good entries stay) before the board is written.
    const std::string myText = mine.board.toText();
    // Filled in by the merge step below, which alone sees the file's state under the lock, and
    // used afterwards in the player's notice.
    std::string damage;
    const auto saved =
        dravolin::store::saveMerged(path, kLeaderboardMaxBytes, [&](const dravolin::store::ReadFileResult& file) {
            dravolin::store::MergeStep step;
            // The file may have changed since the first read, so its state is judged again instead
            // of reusing mine.
            const StoredBoard stored = boardOf(file, path);
            if (stored.unreadable) {
                step.problem = "the leaderboard file cannot be read (" + stored.problem + ") and is not saved over";
                return step;
            }
            step.setStoredAside = stored.damaged;
            damage = stored.problem;
            // Both boards go in as text: the one just read from the file and the one with the new
            // score. The new score therefore does not replace entries stored by another game in
            // the meantime.
            step.bytes = mergeProgressFile(kLeaderboardFileName, stored.board.toText(), myText);
            return step;
        });
    // Logged before the result is checked, because the damaged file may have been moved aside even
    // when the save then failed.
    if (!saved.keptAside.empty()) dravolinLog("host: the damaged leaderboard is kept as %s", saved.keptAside.c_str());
    if (!saved.saved) {
        dravolinLog("host: cannot save %s: %s; score %d not kept", path.c_str(), saved.problem.c_str(), score);
        tellOnce("Your score " + std::to_string(score) + " could not be kept on the leaderboard: " + saved.problem +
                 ".");
        return;
    }
    // Reached only after a successful save, so the promise that the good entries are kept holds. A
    // failed save has already used the one notice for the lost score.
    if (!saved.keptAside.empty()) {
        tellOnce("The leaderboard file was damaged (" + damage +
                 "). Its good entries are kept; the damaged file is kept as " + fileNameOf(saved.keptAside) + ".");
    }
}

void LocalHost::showLeaderBoard() {
    headlessHost_.showLeaderBoard();
    if (headless()) return;
    // The board is loaded anew for each showing instead of being kept in memory.
    platform_.showTable(kLeaderboardTitle, leaderboardRows(loadLeaderboard()), kNoScoresText);
}

void LocalHost::confirmQuitApp() {
    headlessHost_.confirmQuitApp();
    if (headless()) return;
    // The platform outlives the host and any dialog it shows.
    HostPlatform& platform = platform_;
    // The answer may come after this host has been replaced, so the function captures the platform
    // and not this. Answering No does nothing.
    platform.askYesNo(kQuitTitle, kQuitQuestion, [&platform](bool yes) {
        if (yes) platform.requestQuit();
    });
}

void LocalHost::openRatePage() {
    headlessHost_.openRatePage();
    if (headless()) return;
    // Without an address the player still gets a message, so that the button does not seem dead.
    if (ratePageUrl_.empty()) {
        dravolinLog("host: no home page to rate on (the build names none: DRAVOLIN_HOMEPAGE)");
        platform_.showMessage(kRateTitle, kNoHomePageText);
        return;
    }
    if (!platform_.openExternal(ratePageUrl_)) dravolinLog("host: cannot open %s", ratePageUrl_.c_str());
}

}  // namespace dravolin::host
