// Fuzz target: the desktop leaderboard's text (Leaderboard::parse). Whatever was read must
// be at most ten entries, best first, and write text that reads back as the same board with
// no bad line.
#include "FuzzSupport.h"

#include "host/Leaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    using dravolin::host::Leaderboard;
    const Leaderboard::Parsed parsed = Leaderboard::parse(dravolin::fuzz::text(data, size));
    const auto& entries = parsed.board.entries();
    require(entries.size() <= Leaderboard::kCapacity, "more than ten entries");
    for (size_t i = 1; i < entries.size(); ++i)
        require(entries[i - 1].score > entries[i].score, "entries not best first or repeated");
    for (const auto& bad : parsed.badLines)
        require(bad.line >= 1 && !bad.reason.empty(), "a bad line without a place or reason");
    const Leaderboard::Parsed again = Leaderboard::parse(parsed.board.toText());
    require(again.badLines.empty() && again.board.entries() == entries, "the written board reads back differently");
    return 0;
}
