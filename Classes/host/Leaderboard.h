// The desktop's local leaderboard: the ten best scores, each with the date it was reached.
//
// Text form, one entry per line, best first: "SCORE YYYY-MM-DD\n". A score that is already
// on the board is not entered again (the game submits its best score after every match),
// so the board keeps the date on which each score was first reached.
//
// Reading (parse) is forgiving: CRLF line ends and blank lines are accepted, and a line
// that is not an entry is skipped and reported, while the good lines are kept.
#pragma once

#include <cstddef>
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

    struct BadLine {
        int line = 0;        // 1-based
        std::string reason;  // printable, at most a few dozen bytes of the line itself
    };
    struct Parsed;
    // The entries of every good line (out of order or repeated ones normalised); each
    // malformed line is listed in badLines.
    static Parsed parse(std::string_view text);

private:
    std::vector<LeaderboardEntry> entries_;
};

struct Leaderboard::Parsed {
    Leaderboard board;
    std::vector<BadLine> badLines;
};

// True for "YYYY-MM-DD" with a month 01-12 and a day 01-31.
bool isIsoDate(std::string_view text);

// Today's local date as "YYYY-MM-DD".
std::string localIsoDate();

}  // namespace dravolin::host
