#include "host/DesktopHost.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "AtomicFile.h"
#include "DebugLog.h"
#include "host/HostPlatform.h"

namespace dravolin::host {
namespace {

bool isWebAddress(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

std::string leaderboardText(const Leaderboard& board) {
  if (board.entries().empty()) return "No scores yet.";
  std::string text;
  int rank = 1;
  for (const auto& entry : board.entries()) {
    char line[96];
    std::snprintf(line, sizeof line, "%2d.  %6d   %s", rank++, entry.score, entry.date.c_str());
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

DesktopHost::DesktopHost(HostPlatform& platform, DateSource today)
    : platform_(platform), today_(today ? std::move(today) : DateSource(localIsoDate)) {}

void DesktopHost::setRatePageUrl(std::string url) {
  if (!isWebAddress(url)) {
    dravolinLog("host: ignoring rate page \"%s\" (not an http(s) address)", url.c_str());
    url = kDefaultRatePageUrl;
  }
  ratePageUrl_ = std::move(url);
}

bool DesktopHost::headless() const { return platform_.headless(); }

std::string DesktopHost::leaderboardPath() const {
  std::string dir = platform_.writablePath();
  if (dir.empty()) return {};
  if (dir.back() != '/') dir += '/';
  return dir + kLeaderboardFileName;
}

Leaderboard DesktopHost::loadLeaderboard() const {
  const std::string path = leaderboardPath();
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};  // no board yet
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    dravolinLog("host: cannot read the leaderboard %s; using an empty one", path.c_str());
    return {};
  }
  auto board = Leaderboard::fromText(text.str());
  if (!board) {
    dravolinLog("host: the leaderboard %s is unreadable; using an empty one", path.c_str());
    return {};
  }
  return std::move(*board);
}

void DesktopHost::showAd() { headlessHost_.showAd(); }
void DesktopHost::hideAd() { headlessHost_.hideAd(); }
void DesktopHost::showFullAd() { headlessHost_.showFullAd(); }

void DesktopHost::showShareImagePath(std::string_view path) {
  headlessHost_.showShareImagePath(path);
  if (headless()) return;
  const std::string file(path);
  struct stat info{};
  if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    dravolinLog("host: no picture to open at \"%s\"", file.c_str());
    return;
  }
  if (!platform_.openExternal(file)) dravolinLog("host: cannot open the picture %s", file.c_str());
}

void DesktopHost::submitScore(int score) {
  headlessHost_.submitScore(score);
  if (headless()) return;
  const std::string path = leaderboardPath();
  if (path.empty()) {
    dravolinLog("host: no writable directory; score %d not kept", score);
    return;
  }
  Leaderboard board = loadLeaderboard();
  if (!board.add(score, today_())) return;
  const auto saved = dravolin::store::writeFileAtomically(path, board.toText(), path + ".tmp");
  if (!saved.saved) dravolinLog("host: cannot save %s: %s", path.c_str(), saved.problem.c_str());
}

void DesktopHost::showLeaderBoard() {
  headlessHost_.showLeaderBoard();
  if (headless()) return;
  platform_.showMessage("Leaderboard", leaderboardText(loadLeaderboard()));
}

void DesktopHost::confirmQuitApp() {
  headlessHost_.confirmQuitApp();
  if (headless()) return;
  if (platform_.askYesNo("Quit Dravolin", "Do you want to quit the game?")) platform_.requestQuit();
}

void DesktopHost::openRatePage() {
  headlessHost_.openRatePage();
  if (headless()) return;
  if (!platform_.openExternal(ratePageUrl_)) dravolinLog("host: cannot open %s", ratePageUrl_.c_str());
}

}  // namespace dravolin::host
