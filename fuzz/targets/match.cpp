// Fuzz target: the match in progress (match.txt): the sealed file's envelope
// (store::openSealedText) and the match's text form behind it (parseMatch). The first byte
// chooses whether the rest is sealed with a correct magic line and checksum, so the fuzzer
// reaches the match parser. A match that parses must format to a text that parses back to
// the same value, undo history and all, and format the same again; a history left out must
// say why.
#include "FuzzSupport.h"

#include "MatchState.h"
#include "SealedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    if (size == 0) return 0;
    constexpr const char* kMagic = "dravolin-match 1";
    std::string text = dravolin::fuzz::text(data + 1, size - 1);
    if (data[0] & 1) text = dravolin::store::sealText(kMagic, text);
    std::string body, problem;
    if (!dravolin::store::openSealedText(text, kMagic, body, problem)) {
        require(!problem.empty(), "a refused file without a reason");
        return 0;
    }
    std::string why, historyWhy;
    const std::optional<MatchState> state = parseMatch(body, &why, &historyWhy);
    if (!state) {
        require(!why.empty(), "a refused match without a reason");
        return 0;
    }
    require(historyWhy.empty() || state->undoSteps.empty(), "a history refused but kept");
    const std::string again = formatMatch(*state);
    std::string againWhy;
    const std::optional<MatchState> back = parseMatch(again, nullptr, &againWhy);
    require(back.has_value(), "a formatted match does not parse");
    require(againWhy.empty(), "a formatted undo history does not read");
    require(*back == *state, "a formatted match parses to another value");
    require(formatMatch(*back) == again, "a match formats two ways");
    return 0;
}
