// The desktop's local leaderboard: the ten best scores, each with the date it was reached.
//
// Text form, one entry per line, best first: "SCORE YYYY-MM-DD\n". A score that is already
// on the board is not entered again (the game submits its best score after every match),
// so the board keeps the date on which each score was first reached.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravolin::host {

struct LeaderboardEntry {
  int score = 0;
  std::string date;  // ISO date, "YYYY-MM-DD"

  bool operator==(const LeaderboardEntry&) const = default;
};

class Leaderboard {
 public:
  static constexpr std::size_t kCapacity = 10;

  const std::vector<LeaderboardEntry>& entries() const { return entries_; }

  // Enters the score if it belongs among the ten best and is not on the board yet;
  // true when the board changed.
  bool add(int score, std::string_view isoDate);

  std::string toText() const;
  // None when any line is malformed; entries out of order or repeated are normalised.
  static std::optional<Leaderboard> fromText(std::string_view text);

 private:
  std::vector<LeaderboardEntry> entries_;
};

// True for "YYYY-MM-DD" with a month 01-12 and a day 01-31.
bool isIsoDate(std::string_view text);

// Today's local date as "YYYY-MM-DD".
std::string localIsoDate();

}  // namespace dravolin::host
