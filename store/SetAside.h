// SetAside.h — keeping a damaged file aside, under a name that is never reused.
//
// A file that reads but does not parse may still hold what a person can mend, so it is
// never overwritten: setAsideDamagedFile renames it to "<file>.bad-<UTC time>", the time as
// "YYYYMMDDTHHMMSSZ" ("UserDefault.dat.bad-20261226T071547Z"). When that name is taken (a
// second damage within the same second), "-2", "-3", ... follow it; the rename never
// replaces an existing file. Of the copies kept aside for one file, the newest
// kDamagedCopiesKept stay and older ones are removed; a "<file>.bad" of older versions of
// the game is never touched.
//
// Every stored file of the game goes through here: the settings record (KeyValueFile), the
// leaderboard and the saved match.
//
//   const auto aside = dravolin::store::setAsideDamagedFile(path);
//   if (!aside.keptAside) log("cannot keep the damaged file aside: " + aside.problem);
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace dravolin::store {

inline constexpr int kDamagedCopiesKept = 3;

struct SetAsideResult {
    bool keptAside = false;
    std::string asidePath;  // where the file went
    std::string problem;    // why it stayed (the file then stays where it was)
};

// Move: renames `path` aside as above. KeepInPlace: gives the file its aside name as a
// second (hard) link and leaves it in place too, for a writer that replaces it right after
// (a failed write then loses nothing); where the file system has no hard links, a move.
// `now` names the copy.
enum class AsideMode { Move, KeepInPlace };
SetAsideResult setAsideDamagedFile(const std::string& path, AsideMode mode = AsideMode::Move,
                                   std::time_t now = std::time(nullptr));

// The copies of `path` kept aside, oldest first (full paths).
std::vector<std::string> damagedCopiesOf(const std::string& path);

}  // namespace dravolin::store
