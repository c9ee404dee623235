/*
 * Checks how mergeProgressFile joins the stored copy of a file with the copy a writer is about to
 * save, where the file name picks the rule. Settings are merged key by key, the leaderboard as the
 * ten best of both, and another name returns the writer's text. The helpers turn entries into file
 * text and back, so settings are compared by key and value instead of by their bytes.
 */
#include "ProgressMerge.h"

#include <gtest/gtest.h>

#include <variant>

#include "KeyValueFile.h"

namespace {

using dravolin::mergeProgressFile;
using Entries = dravolin::store::KeyValueFile::Entries;

std::string record(const Entries& entries) { return dravolin::store::KeyValueFile::serializeEntries(entries); }

// EXPECT_TRUE records a failure but does not stop the test, so text that fails to parse gives
// empty entries here instead of letting std::get throw.
Entries entriesOf(const std::string& text) {
    auto parsed = dravolin::store::KeyValueFile::parseText(text);
    EXPECT_TRUE(std::holds_alternative<Entries>(parsed)) << text;
    return std::holds_alternative<Entries>(parsed) ? std::get<Entries>(parsed) : Entries{};
}

// Each row: what is stored, what this writer holds, and the merge, both ways round where the
// rule is symmetric.
struct SettingsCase {
    const char* name;
    Entries stored;
    Entries mine;
    Entries merged;
};

// The higher number wins for level and score, and false wins over true for the first-run flag. The
// choice is made per key: level 3 with score 12 and level 2 with score 40 give level 3 with score
// 40, a pair neither side held.
const SettingsCase kSettingsCases[] = {
    {"a won level elsewhere is kept",
     {{"bestlevel", 2}, {"bestscore", 27}, {"runatfirsttime", false}},
     {{"bestlevel", 1}, {"bestscore", 0}, {"runatfirsttime", false}},
     {{"bestlevel", 2}, {"bestscore", 27}, {"runatfirsttime", false}}},
    {"each side's better value wins",
     {{"bestlevel", 3}, {"bestscore", 12}, {"runatfirsttime", true}},
     {{"bestlevel", 2}, {"bestscore", 40}, {"runatfirsttime", true}},
     {{"bestlevel", 3}, {"bestscore", 40}, {"runatfirsttime", true}}},
    {"the first-run flag stays cleared",
     {{"bestlevel", 1}, {"runatfirsttime", false}},
     {{"bestlevel", 1}, {"runatfirsttime", true}},
     {{"bestlevel", 1}, {"runatfirsttime", false}}},
    {"keys of one side only are kept", {{"bestlevel", 2}}, {{"bestscore", 9}}, {{"bestlevel", 2}, {"bestscore", 9}}},
};

TEST(ProgressMerge, SettingsTakeTheBetterProgressInBothOrders) {
    for (const auto& row : kSettingsCases) {
        EXPECT_EQ(entriesOf(mergeProgressFile("UserDefault.dat", record(row.stored), record(row.mine))), row.merged)
            << row.name;
        EXPECT_EQ(entriesOf(mergeProgressFile("UserDefault.dat", record(row.mine), record(row.stored))), row.merged)
            << row.name << " (other order)";
    }
}

TEST(ProgressMerge, UnknownSettingsKeysTakeTheWritersValue) {
    // No better value is known for this key, so the third argument, the writer's, decides.
    // Swapping the two would change the result, hence one order only.
    const auto merged = mergeProgressFile("UserDefault.dat", record({{"volume", 3}}), record({{"volume", 7}}));
    EXPECT_EQ(entriesOf(merged), (Entries{{"volume", 7}}));
}

TEST(ProgressMerge, AStoredCopyThatDoesNotParseCountsAsAbsent) {
    const std::string mine = record({{"bestlevel", 2}});
    // Empty, not a record, and a valid record cut to 20 bytes: in each case the writer's text
    // comes back byte for byte.
    for (const std::string& stored :
         {std::string(), std::string("garbage\n"), record({{"bestlevel", 4}}).substr(0, 20)}) {
        EXPECT_EQ(mergeProgressFile("UserDefault.dat", stored, mine), mine) << stored;
    }
    // The writer's text is returned even when it does not parse itself; the stored level 4 is not
    // put in its place.
    EXPECT_EQ(mergeProgressFile("UserDefault.dat", record({{"bestlevel", 4}}), "not a record"), "not a record");
}

TEST(ProgressMerge, LeaderboardKeepsTheTenBestOfBothWithoutDoubles) {
    // Score 70 is on both boards with different dates. The merge keeps it once with the earlier
    // date, 2026-01-04, whichever side comes first. Five and six entries less that double make
    // exactly ten.
    const std::string stored = "90 2026-01-05\n70 2026-01-04\n50 2026-01-03\n30 2026-01-02\n10 2026-01-01\n";
    const std::string mine =
        "80 2026-02-05\n70 2026-02-04\n60 2026-02-03\n40 2026-02-02\n20 2026-02-01\n5 2026-02-01\n";
    const std::string merged =
        "90 2026-01-05\n80 2026-02-05\n70 2026-01-04\n60 2026-02-03\n50 2026-01-03\n"
        "40 2026-02-02\n30 2026-01-02\n20 2026-02-01\n10 2026-01-01\n5 2026-02-01\n";
    EXPECT_EQ(mergeProgressFile("leaderboard.txt", stored, mine), merged);
    EXPECT_EQ(mergeProgressFile("leaderboard.txt", mine, stored), merged);
    EXPECT_EQ(mergeProgressFile("leaderboard.txt", "", "12 2026-03-01\n"), "12 2026-03-01\n");
}

TEST(ProgressMerge, OtherFilesAreTheWritersOwn) {
    EXPECT_EQ(mergeProgressFile("match.txt", "old match", "new match"), "new match");
}

}  // namespace
