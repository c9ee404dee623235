// ProgressMerge.h — one merge of two copies of a progress file, for every writer.
//
// Progress only grows: the best level and the best score only rise, the first-run flag only
// clears, and the leaderboard keeps the ten best scores. So two writers of one record (two
// games on one data directory, two tabs of the page) never lose each other's progress when
// each save first re-reads what is stored and writes the merge of that and its own copy.
//
// mergeProgressFile(name, stored, mine) gives the bytes to write:
//   "UserDefault.dat"  (the settings record, KeyValueFile format): "bestlevel" and "bestscore"
//                      by maximum, "runatfirsttime" false when either is false; any other key
//                      from `mine` where it has one, else from `stored`;
//   "leaderboard.txt"  the ten best entries of both, each score once, with its earliest date;
//   any other name     `mine` (the latest match, the window's place: the last writer wins).
// A `stored` copy that is empty or does not parse counts as absent: the result is `mine`.
// A `mine` that does not parse is returned unchanged (the writer's own save then fails or
// writes what it meant to; the merge never turns it into something else).
//
//   const std::string bytes = dravolin::mergeProgressFile("UserDefault.dat", onDisk, ours);
#pragma once

#include <string>
#include <string_view>

namespace dravolin {

inline constexpr const char* kSettingsFileName = "UserDefault.dat";  // the engine's UserDefault::kFileName

std::string mergeSettingsRecord(std::string_view stored, std::string_view mine);
std::string mergeLeaderboardText(std::string_view stored, std::string_view mine);
std::string mergeProgressFile(std::string_view fileName, std::string_view stored, std::string_view mine);

}  // namespace dravolin
