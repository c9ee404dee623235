/*
 * Checks the score table in memory and in its text form, one "score date" line per entry. Scores
 * enter through add or parse, and the results are read back through entries and toText. Both ways
 * in must lead to the same state: highest score first, no score twice and at most ten entries.
 * Parsing is tolerant, so a bad line is reported with its number while the lines around it are
 * kept.
 */
#include "host/Leaderboard.h"

#include <gtest/gtest.h>

namespace {

using dravolin::host::isIsoDate;
using dravolin::host::Leaderboard;
using dravolin::host::LeaderboardEntry;

std::vector<int> scores(const Leaderboard& board) {
    std::vector<int> result;
    for (const auto& e : board.entries()) result.push_back(e.score);
    return result;
}

TEST(Leaderboard, KeepsTheTenBestInOrder) {
    Leaderboard board;
    // Thirteen scores go in unsorted, so 3, 2 and 1 must drop out and 5 is left as the tenth.
    for (const int s : {5, 40, 12, 3, 77, 9, 21, 60, 1, 33, 8, 50, 2}) board.add(s, "2026-01-01");
    EXPECT_EQ(scores(board), (std::vector<int>{77, 60, 50, 40, 33, 21, 12, 9, 8, 5}));
    EXPECT_FALSE(board.add(4, "2026-01-02"));  // below the tenth
    EXPECT_TRUE(board.add(6, "2026-01-02"));   // pushes out 5
    EXPECT_EQ(board.entries().back(), (LeaderboardEntry{6, "2026-01-02"}));
    EXPECT_EQ(board.entries().size(), Leaderboard::kCapacity);
}

TEST(Leaderboard, ARepeatedScoreKeepsItsFirstDate) {
    Leaderboard board;
    EXPECT_TRUE(board.add(37, "2026-03-01"));
    // add returns false when the board stays as it was, here because 37 is already listed with an
    // earlier date.
    EXPECT_FALSE(board.add(37, "2026-03-05"));
    EXPECT_EQ(board.entries(), (std::vector<LeaderboardEntry>{{37, "2026-03-01"}}));
}

TEST(Leaderboard, TextRoundTripsAndIsNormalised) {
    Leaderboard board;
    board.add(12, "2026-12-22");
    board.add(-3, "2025-02-28");
    board.add(40, "2026-01-09");
    EXPECT_EQ(board.toText(), "40 2026-01-09\n12 2026-12-22\n-3 2025-02-28\n");
    EXPECT_EQ(Leaderboard::parse(board.toText()).board.entries(), board.entries());

    // The text is unsorted, repeats a score and lacks the final newline. For the repeated 3 the
    // earlier date wins, although it comes later in the text.
    const auto messy = Leaderboard::parse("3 2026-01-02\n9 2026-01-05\n3 2026-01-01");
    EXPECT_TRUE(messy.badLines.empty());
    EXPECT_EQ(messy.board.entries(), (std::vector<LeaderboardEntry>{{9, "2026-01-05"}, {3, "2026-01-01"}}));
    EXPECT_TRUE(Leaderboard::parse("").board.entries().empty());
}

TEST(Leaderboard, CrlfAndBlankLinesAreAccepted) {
    // One carriage return before the newline belongs to the line ending, and lines of blanks or
    // tabs are skipped without being reported as bad. A second carriage return makes a line bad,
    // as the next test shows.
    const auto parsed = Leaderboard::parse("\r\n40 2026-01-09\r\n\n   \n12 2026-12-22\r\n\t\r\n");
    EXPECT_TRUE(parsed.badLines.empty());
    EXPECT_EQ(scores(parsed.board), (std::vector<int>{40, 12}));
}

TEST(Leaderboard, BadLinesAreSkippedAndTheGoodOnesKept) {
    const struct {
        const char* line;
    } bad[] = {{"garbage"},
               {"12"},
               {"12 2026-13-01"},
               {"12 2026-1-01"},
               {"x12 2026-01-01"},
               {"12 2026-01-01 extra"},
               {"99999999999 2026-01-01"},
               {"- 2026-01-01"},
               {"\x01\x02\x03"},
               {"12 2026-01-01\r\r"}};
    for (const auto& c : bad) {
        const std::string text = std::string("50 2026-02-01\n") + c.line + "\n7 2026-02-03\n";
        const auto parsed = Leaderboard::parse(text);
        EXPECT_EQ(scores(parsed.board), (std::vector<int>{50, 7})) << c.line;
        ASSERT_EQ(parsed.badLines.size(), 1u) << c.line;
        EXPECT_EQ(parsed.badLines[0].line, 2) << c.line;
        // The reason must be printable ASCII even when the line itself holds control bytes.
        for (char ch : parsed.badLines[0].reason) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.line;
    }
}

TEST(Leaderboard, IsoDates) {
    EXPECT_TRUE(isIsoDate("2026-12-22"));
    EXPECT_TRUE(isIsoDate(dravolin::host::localIsoDate()));
    for (const char* bad : {"2026-00-10", "2026-12-32", "2026/12/22", "26-12-22", "2026-12-2x", ""}) {
        EXPECT_FALSE(isIsoDate(bad)) << bad;
    }
}

}  // namespace
