// Fuzz target: the desktop leaderboard's text (Leaderboard::fromText). A board that was read
// must write text that reads back as the same board, at most ten entries, best first.
#include "FuzzSupport.h"

#include "host/Leaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    using dravolin::host::Leaderboard;
    const auto board = Leaderboard::fromText(dravolin::fuzz::text(data, size));
    if (!board) return 0;
    require(board->entries().size() <= Leaderboard::kCapacity, "more than ten entries");
    for (size_t i = 1; i < board->entries().size(); ++i)
        require(board->entries()[i - 1].score > board->entries()[i].score, "entries not best first or repeated");
    const auto again = Leaderboard::fromText(board->toText());
    require(again && again->entries() == board->entries(), "the written board reads back differently");
    return 0;
}
